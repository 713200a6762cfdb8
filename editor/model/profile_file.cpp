// Reading and writing one value of a settings file by section and key, in place.
#include "editor/model/profile_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "editor/model/file_links.h"
#include "editor/model/number_text.h"

namespace corvane {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A line without its line end (LF or CR LF), so that a rewritten file keeps the line ends it had.
struct Line {
    std::string Text;
    std::string End;
};

std::vector<Line> SplitLines(const std::string& contents) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t lf = contents.find('\n', start);
        Line line;
        if (lf == std::string::npos) {
            line.Text = contents.substr(start);
            start = contents.size();
        } else {
            line.Text = contents.substr(start, lf - start);
            line.End.push_back('\n');
            start = lf + 1;
        }
        if (!line.Text.empty() && line.Text.back() == '\r') {
            line.Text.pop_back();
            line.End.insert(line.End.begin(), '\r');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view text) {
    text = TrimBlanks(text);
    if (text.size() < 2 || text.front() != '[') return std::nullopt;
    std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return TrimBlanks(text.substr(1, close - 1));
}

// The key of a "key=value" line; comment lines (";") have none.
std::optional<std::string_view> KeyName(std::string_view text) {
    std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
    std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return TrimBlanks(trimmed.substr(0, equals));
}

enum class FileRead { Read, Missing, Failed };

// The whole file, or why not: a file that is missing reads as empty, but one that exists and
// cannot be read (no permission, a folder or a pipe in its place) must never be rewritten
// from nothing.
FileRead ReadWhole(const std::string& path, std::string& contents) {
    contents.clear();
    // Without O_NONBLOCK a named pipe in its place would hang the editor at start-up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileRead::Failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            contents.clear();
            return FileRead::Failed;
        }
        if (got == 0) break;
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return FileRead::Read;
}

// Gives a line its line end before another line follows it. A last line may end in a lone CR,
// which is no line end at all: the LF is added behind it.
void EndLine(Line& line, const std::string& lineEnd) {
    if (line.End.empty())
        line.End = lineEnd;
    else if (line.End.back() != '\n')
        line.End += '\n';
}

// The file at path, created empty when missing (with a new file's usual mode), open and under
// an exclusive advisory lock: -1 when it cannot be had. Writers replace the file by renaming a
// new one over it, so a lock won on a file that is no longer at path is given up and tried again
// on the one that is.
int OpenLocked(const std::string& path, struct stat& info) {
    for (;;) {
        // O_NONBLOCK: a named pipe in its place must not hang the editor.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd < 0) return -1;
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        struct stat now {};
        if (locked != 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return -1;
        }
        if (::stat(path.c_str(), &now) == 0 && now.st_dev == info.st_dev &&
            now.st_ino == info.st_ino)
            return fd;
        ::close(fd);
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The temporary files of ReplaceContents are target + kTemporaryMark + six letters or digits:
// a mark of their own, so that no file of the user's (CORVEDIT.INI.backup, say) is taken for one.
constexpr std::string_view kTemporaryMark = ".writing-";

bool IsTemporaryName(std::string_view name, std::string_view base) {
    const std::size_t marked = base.size() + kTemporaryMark.size();
    if (name.size() != marked + 6 || name.substr(0, base.size()) != base ||
        name.substr(base.size(), kTemporaryMark.size()) != kTemporaryMark)
        return false;
    for (char c : name.substr(marked))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Removes the temporary files a writer killed part way left beside target. Called with target
// locked, so no other writer is between making its file and renaming it into place; a writer
// also holds a lock on its own temporary file while it lives, which is checked as well.
void RemoveStaleTemporaryFiles(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir))
        if (IsTemporaryName(entry->d_name, base)) stale.push_back(folder + entry->d_name);
    ::closedir(dir);
    for (const std::string& file : stale) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(file.c_str());
        ::close(fd);
    }
}

// Puts contents in place of the file at target (whose status is old) in one step: written to a
// temporary file of a name of its own beside it, given the old file's mode, then renamed over
// it. A failed write leaves the old file, and a reader never sees half a file.
bool ReplaceContents(const std::string& target, const struct stat& old,
                     const std::string& contents) {
    std::string temporary = target + std::string(kTemporaryMark) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // Held until the file is renamed or removed: a sweeper never takes a living writer's file.
    static_cast<void>(::flock(fd, LOCK_EX));
    bool ok = WriteAll(fd, contents) && ::fchmod(fd, old.st_mode & 07777) == 0;
    // Someone else's file (edited as root, say) keeps its owner where that is allowed.
    if (ok && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        static_cast<void>(::fchown(fd, old.st_uid, old.st_gid));
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The read-modify-write of WriteProfileString, done while the file is locked.
bool RewriteLocked(const std::string& target, const struct stat& old, const std::string& section,
                   const std::string& key, const std::string& value) {
    RemoveStaleTemporaryFiles(target);
    std::string contents;
    if (ReadWhole(target, contents) != FileRead::Read) return false;
    std::vector<Line> lines = SplitLines(contents);
    // New lines take the file's own line end (LF or CR LF), LF for a new file.
    const std::string lineEnd = !lines.empty() && lines.front().End == "\r\n" ? "\r\n" : "\n";
    const std::string newLine = key + "=" + value;

    std::optional<std::size_t> sectionAt;
    std::optional<std::size_t> lastEntry;  // last key line of the section, to add after it
    std::optional<std::size_t> keyAt;
    for (std::size_t n = 0; n < lines.size() && !keyAt; ++n) {
        if (auto name = SectionName(lines[n].Text)) {
            if (sectionAt) break;  // the section ended
            if (SameName(*name, section)) {
                sectionAt = n;
                lastEntry = n;
            }
            continue;
        }
        if (!sectionAt) continue;
        if (auto name = KeyName(lines[n].Text)) {
            lastEntry = n;
            if (SameName(*name, key)) keyAt = n;
        }
    }

    if (keyAt) {
        lines[*keyAt].Text = newLine;
    } else if (sectionAt) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*lastEntry + 1),
                     Line{newLine, lineEnd});
        EndLine(lines[*lastEntry], lineEnd);
    } else {
        if (!lines.empty()) EndLine(lines.back(), lineEnd);
        lines.push_back(Line{"[" + section + "]", lineEnd});
        lines.push_back(Line{newLine, lineEnd});
    }

    std::string result;
    for (const Line& line : lines) result += line.Text + line.End;
    return ReplaceContents(target, old, result);
}

}  // namespace

std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, std::size_t maxLength) {
    std::string contents;
    if (ReadWhole(path, contents) != FileRead::Read) return "";
    bool inSection = false;
    for (const Line& line : SplitLines(contents)) {
        if (auto name = SectionName(line.Text)) {
            inSection = SameName(*name, section);
            continue;
        }
        if (!inSection) continue;
        auto name = KeyName(line.Text);
        if (!name || !SameName(*name, key)) continue;
        std::string_view value = TrimBlanks(line.Text);
        value = TrimBlanks(value.substr(value.find('=') + 1));
        // A value in matching quotes is read without them, as the old profile functions did.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value.substr(0, maxLength));
    }
    return "";
}

bool StorableProfileValue(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    const std::string_view trimmedKey = TrimBlanks(key);
    if (!StorableProfileValue(section) || !StorableProfileValue(key) ||
        !StorableProfileValue(value) || trimmedKey.empty() || key.find('=') != std::string::npos ||
        trimmedKey.front() == ';' || trimmedKey.front() == '[' ||
        section.find(']') != std::string::npos)
        return false;
    // A link stays a link: the file it leads to takes the new contents.
    const std::optional<std::string> linkTarget = FollowLinks(path);
    if (!linkTarget) return false;
    const std::string& target = *linkTarget;
    // Two editors (or an editor and cvnrender) writing at once would each rewrite the file from
    // what they read, and the later one would drop the other's key. A file that cannot be
    // opened, or is no regular file, is never replaced.
    struct stat old {};
    const int lock = OpenLocked(target, old);
    if (lock < 0) return false;
    const bool written = RewriteLocked(target, old, section, key, value);
    ::close(lock);  // gives up the lock
    return written;
}

}  // namespace corvane

// The key rule's file beside a project.
#include "editor/model/key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace corvane {
namespace {

// A complete rule takes a dozen short lines; anything far larger is not a key file.
constexpr std::size_t kMaxKeyFileBytes = 1 << 16;
constexpr std::string_view kHeaderStart = "Corvane key rule ";

void Say(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

std::string ErrorText() {
    return std::strerror(errno);
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A number of at most three digits, nothing else: no sign, no spaces, no leading "+".
std::optional<int> SmallNumber(std::string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t space = line.find(' ', start);
        fields.push_back(line.substr(start, space - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    return fields;
}

const char* ChoiceWord(KeyChoice choice) {
    return choice == KeyChoice::Follows ? "follows" : "fixed";
}

// Reads the whole of a regular file; missing tells a file that is not there from one that
// cannot be read.
bool ReadSmallFile(const std::string& path, std::string& text, std::string& why, bool& missing) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A name longer than the file system allows names no file.
    missing = fd < 0 && (errno == ENOENT || errno == ENAMETOOLONG);
    if (fd < 0) {
        why = ErrorText();
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return false;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = ErrorText();
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > kMaxKeyFileBytes) {
            why = "larger than any key rule file";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Writes text to a new temporary file in the folder of path, the way the project file is
// written, and names it in temporary; the caller renames it into place or removes it. The name
// is short, so that a key file whose own name just fits can still be written.
bool WriteTemporary(const std::string& path, std::string_view text, std::string& temporary,
                    std::string& why) {
    const std::string folder = path.substr(0, path.rfind('/') + 1);  // "" for a bare name
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = folder + ".~" + std::to_string(::getpid()) + "." + std::to_string(attempt) +
                    kKeyFileExtension;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        why = "cannot create a file beside it: " + ErrorText();
        temporary.clear();
        return false;
    }
    bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    why = written ? "" : ErrorText();
    if (::close(fd) != 0 && written) {
        written = false;
        why = ErrorText();
    }
    if (!written) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
    return written;
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// Whether the last part of path fits in a folder entry, so that a file of that name can be made
// once the project is saved; asked before, not found out after.
bool NameFits(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t length = path.size() - (slash == std::string::npos ? 0 : slash + 1);
    return most < 0 || length <= static_cast<std::size_t>(most);
}

// A key file to carry to the backup: a folder or a device of that name is none of ours.
bool IsFileOrLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode));
}

bool RemoveIfThere(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENAMETOOLONG;
}

}  // namespace

std::string KeyFilePath(const std::string& projectPath) {
    return projectPath + kKeyFileExtension;
}

bool IsDefaultKeySettings(const KeySettings& settings) {
    if (settings.Reference != kDefaultReferenceKey) return false;
    for (KeyChoice choice : settings.Choices)
        if (choice != KeyChoice::Default) return false;
    return true;
}

std::string EncodeKeyFile(const KeySettings& settings) {
    if (IsDefaultKeySettings(settings)) return "";
    std::string text = std::string(kKeyFileHeader) + "\n";
    text += "reference " + std::to_string(settings.Reference) + "\n";
    for (int k = 0; k < kCellCount; ++k)
        if (settings.Choices[k] != KeyChoice::Default)
            text += "cell " + std::to_string(k) + " " + ChoiceWord(settings.Choices[k]) + "\n";
    return text;
}

bool DecodeKeyFile(std::string_view text, const Patch& cells, KeySettings& settings,
                   std::string* why) {
    KeySettings read;
    bool haveReference = false;
    std::array<bool, kCellCount> named{};
    int number = 0;
    auto fail = [&](const std::string& what) {
        Say(why, "line " + std::to_string(number) + ": " + what);
        return false;
    };
    // The last line's end is optional; an empty file is one empty first line.
    std::string_view rest = text;
    do {
        ++number;
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (number == 1) {
            if (line == kKeyFileHeader) continue;
            if (line.substr(0, kHeaderStart.size()) == kHeaderStart)
                return fail("version " + Quoted(line.substr(kHeaderStart.size())) +
                            " is not known; this program reads version 1");
            return fail("not a Corvane key rule file (its first line is not " +
                        Quoted(kKeyFileHeader) + ")");
        }
        if (line.empty()) return fail("an empty line");
        const std::vector<std::string_view> fields = Fields(line);
        if (fields[0] == "reference") {
            if (fields.size() != 2) return fail("\"reference\" takes one key number");
            if (haveReference) return fail("a second reference");
            const std::optional<int> key = SmallNumber(fields[1]);
            if (!key || !IsKey(*key))
                return fail("reference " + Quoted(fields[1]) + " is not a key from " +
                            std::to_string(kLowestKey) + " to " + std::to_string(kHighestKey));
            read.Reference = *key;
            haveReference = true;
        } else if (fields[0] == "cell") {
            if (fields.size() != 3) return fail("\"cell\" takes a cell number and a choice");
            const std::optional<int> cell = SmallNumber(fields[1]);
            if (!cell || *cell >= kCellCount)
                return fail("cell " + Quoted(fields[1]) + " is not a cell number from 0 to " +
                            std::to_string(kCellCount - 1));
            if (named[*cell]) return fail("cell " + std::to_string(*cell) + " is named twice");
            if (!CanFollowKey(cells[*cell].TypeCode))
                return fail("cell " + std::to_string(*cell) +
                            " holds no oscillator or low-pass filter");
            if (fields[2] == "follows") {
                read.Choices[*cell] = KeyChoice::Follows;
            } else if (fields[2] == "fixed") {
                read.Choices[*cell] = KeyChoice::Fixed;
            } else {
                return fail("choice " + Quoted(fields[2]) + " is neither follows nor fixed");
            }
            named[*cell] = true;
        } else {
            return fail("unknown entry " + Quoted(fields[0]) +
                        " (a line is \"reference KEY\" or \"cell NUMBER CHOICE\")");
        }
    } while (!rest.empty());
    if (!haveReference) {
        Say(why, "no \"reference\" line");
        return false;
    }
    settings = read;
    return true;
}

std::string ReadKeyFile(const std::string& projectPath, Patch& cells) {
    ApplyKeySettings(cells, KeySettings{});
    const std::string path = KeyFilePath(projectPath);
    std::string text, why;
    KeySettings settings;
    bool missing = false;
    if (!ReadSmallFile(path, text, why, missing)) {
        if (missing) return "";
    } else if (DecodeKeyFile(text, cells, settings, &why)) {
        ApplyKeySettings(cells, settings);
        return "";
    }
    return "Error reading the key rule " + path + ": " + why +
           "; the project plays by the default rule";
}

FileResult WriteProjectAndKeyFile(const std::string& path, const Patch& cells, std::string* why) {
    const std::string keys = KeyFilePath(path);
    const std::string text = EncodeKeyFile(KeySettingsOf(cells));
    std::string temporary, problem;
    if (!text.empty() && !NameFits(keys)) {
        Say(why, "cannot write the key rule " + keys + ": " + std::strerror(ENAMETOOLONG));
        return FileResult::Error;
    }
    if (!text.empty() && !WriteTemporary(keys, text, temporary, problem)) {
        Say(why, "cannot write the key rule " + keys + ": " + problem);
        return FileResult::Error;
    }
    const bool hadProject = Exists(path);
    const FileResult result = WriteProjectFile(path, cells, why);
    if (result != FileResult::Done) {
        if (!temporary.empty()) ::unlink(temporary.c_str());
        return result;
    }

    // The backup pairs with the old project's key file, or with none: an older backup's key
    // file must not be taken for the rule of the project just made the backup.
    auto failAfterSave = [&](const std::string& what) {
        Say(why, "the project is saved, but " + what + ": " + ErrorText());
        if (!temporary.empty()) ::unlink(temporary.c_str());
        return FileResult::Error;
    };
    const std::string backup = BackupPath(path);
    if (backup != path) {
        const std::string backupKeys = KeyFilePath(backup);
        if (hadProject && IsFileOrLink(keys)) {
            if (::rename(keys.c_str(), backupKeys.c_str()) != 0)
                return failAfterSave("its key rule cannot go with the backup " + backupKeys);
        } else if (!RemoveIfThere(backupKeys)) {
            return failAfterSave("the older backup's key rule " + backupKeys + " cannot go");
        }
    }
    if (!temporary.empty()) {
        if (::rename(temporary.c_str(), keys.c_str()) != 0)
            return failAfterSave("its key rule " + keys + " is not");
    } else if (!RemoveIfThere(keys)) {
        return failAfterSave("its old key rule " + keys + " cannot go");
    }
    return FileResult::Done;
}

}  // namespace corvane

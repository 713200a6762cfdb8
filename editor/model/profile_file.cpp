// Reading and writing one value of a settings file by section and key, in place.
#include "profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "number_text.h"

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
            line.End = "\n";
            start = lf + 1;
        }
        if (!line.Text.empty() && line.Text.back() == '\r') {
            line.Text.pop_back();
            line.End = "\r" + line.End;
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

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    std::string contents;
    if (ReadWhole(path, contents) == FileRead::Failed) return false;  // missing is simply empty
    std::vector<Line> lines = SplitLines(contents);
    // New lines take the file's own line end (LF or CR LF), LF for a new file.
    const std::string lineEnd =
        !lines.empty() && lines.front().End == "\r\n" ? "\r\n" : "\n";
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
    // Written beside the file and renamed into place, so a failed write leaves the old settings.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << result;
        out.close();  // a full disk may show only here
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace corvane

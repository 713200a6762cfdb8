// Project files: the binary layout of a patch, and its safe writing and checked reading.
#include "editor/model/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "editor/model/file_links.h"

namespace corvane {
namespace {

// The largest valid project (ten cells with two texts of 32767 bytes each) is about 640 KiB;
// whatever follows cell 9 is ignored, so reading stops well past that.
constexpr std::size_t kMaxReadBytes = 1 << 21;

void Say(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

void PutNumber(std::string& bytes, std::int16_t value) {
    auto u = static_cast<std::uint16_t>(value);
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
}

bool PutText(std::string& bytes, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
        return false;
    PutNumber(bytes, static_cast<std::int16_t>(text.size()));
    bytes += text;
    return true;
}

class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    bool Number(std::int16_t& value) {
        if (bytes_.size() - pos_ < 2) return false;
        auto lo = static_cast<std::uint8_t>(bytes_[pos_]);
        auto hi = static_cast<std::uint8_t>(bytes_[pos_ + 1]);
        value = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
        pos_ += 2;
        return true;
    }
    bool Text(std::size_t length, std::string& text) {
        if (bytes_.size() - pos_ < length) return false;
        text.assign(bytes_.substr(pos_, length));
        pos_ += length;
        return true;
    }

  private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

enum class TextRead { Ok, Short, Negative };

TextRead ReadText(ByteReader& reader, std::string& text) {
    std::int16_t length = 0;
    if (!reader.Number(length)) return TextRead::Short;
    if (length < 0) return TextRead::Negative;
    return reader.Text(static_cast<std::size_t>(length), text) ? TextRead::Ok : TextRead::Short;
}

// Checks what the rest of the editor relies on: every connection names an existing output of
// an occupied cell, and lands on an input that its own cell's type has.
bool CheckConnections(const Patch& cells, std::string* why) {
    for (int d = 0; d < kCellCount; ++d) {
        const ModuleTypeEntry& to = CatalogueEntry(cells[d].TypeCode);
        for (int i = 1; i <= kMaxInputs; ++i) {
            const SourceRef source = cells[d].InputSource[i];
            if (source.Cell == kNoSource) continue;
            std::string where = "cell " + std::to_string(d) + ": input " + std::to_string(i);
            if (source.Cell < kNoSource || source.Cell >= kCellCount) {
                Say(why,
                    where + ": source cell " + std::to_string(source.Cell) + " outside -1 ... 9");
                return false;
            }
            if (i > to.InputCount) {
                Say(why,
                    where + " is connected, but " +
                        (cells[d].IsOccupied() ? "a " + to.DisplayName + " has " +
                                                     std::to_string(to.InputCount) + " input(s)"
                                               : std::string("the cell is empty")));
                return false;
            }
            const ModuleTypeEntry& from = CatalogueEntry(cells[source.Cell].TypeCode);
            if (source.Output < 1 || source.Output > from.OutputCount) {
                Say(why, where + ": cell " + std::to_string(source.Cell) + " has no output " +
                             std::to_string(source.Output));
                return false;
            }
        }
    }
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string ErrorText() {
    return std::strerror(errno);
}

}  // namespace

bool EncodeProject(const Patch& cells, std::string& bytes, std::string* why,
                   std::string_view signature) {
    bytes.clear();
    PutText(bytes, signature);
    for (int k = 0; k < kCellCount; ++k) {
        const CellRecord& cell = cells[k];
        if (!PutText(bytes, cell.Identifier)) {
            Say(why, "cell " + std::to_string(k) + ": identifier too long");
            return false;
        }
        PutNumber(bytes, cell.TypeCode);
        for (int i = 1; i <= kMaxInputs; ++i) {
            PutNumber(bytes, cell.InputSource[i].Cell);
            PutNumber(bytes, cell.InputSource[i].Output);
            PutNumber(bytes, cell.InputLevel[i]);
            PutNumber(bytes, cell.InputUnit[i]);
        }
        for (int p = 1; p <= kParamCount; ++p) PutNumber(bytes, cell.Params[p]);
        if (!PutText(bytes, cell.SampleFileName)) {
            Say(why, "cell " + std::to_string(k) + ": sample file name too long");
            return false;
        }
    }
    return true;
}

FileResult DecodeProject(std::string_view bytes, Patch& cells, std::string* why) {
    ByteReader reader(bytes);
    std::int16_t signatureLength = 0;
    if (!reader.Number(signatureLength)) {
        Say(why, "the file ends before its signature");
        return FileResult::Error;
    }
    if (signatureLength < 0) {
        Say(why, "negative signature length");
        return FileResult::Error;
    }
    // A length that fits neither signature cannot match one; a short signature cannot either.
    std::string signature;
    if (!reader.Text(static_cast<std::size_t>(signatureLength), signature) ||
        (signature != kProjectSignature && signature != kOlderProjectSignature)) {
        Say(why, "unknown signature");
        return FileResult::NotProjectFile;
    }
    const bool older = signature == kOlderProjectSignature;

    Patch read = EmptyPatch();
    for (int k = 0; k < kCellCount; ++k) {
        CellRecord& cell = read[k];
        const std::string where = "cell " + std::to_string(k) + ": ";
        auto fail = [&](const std::string& what) {
            Say(why, where + what);
            return FileResult::Error;
        };
        switch (ReadText(reader, cell.Identifier)) {
            case TextRead::Short:
                return fail("the file ends early");
            case TextRead::Negative:
                return fail("negative identifier length");
            case TextRead::Ok:
                break;
        }
        if (!reader.Number(cell.TypeCode)) return fail("the file ends early");
        if (!IsCellType(cell.TypeCode))
            return fail("unknown module type " + std::to_string(cell.TypeCode));
        for (int i = 1; i <= kMaxInputs; ++i) {
            if (!reader.Number(cell.InputSource[i].Cell) ||
                !reader.Number(cell.InputSource[i].Output) || !reader.Number(cell.InputLevel[i]) ||
                !reader.Number(cell.InputUnit[i]))
                return fail("the file ends early");
            if (older) cell.InputUnit[i] = 0;
        }
        for (int p = 1; p <= kParamCount; ++p)
            if (!reader.Number(cell.Params[p])) return fail("the file ends early");
        switch (ReadText(reader, cell.SampleFileName)) {
            case TextRead::Short:
                return fail("the file ends early");
            case TextRead::Negative:
                return fail("negative sample file name length");
            case TextRead::Ok:
                break;
        }
    }
    if (!CheckConnections(read, why)) return FileResult::Error;
    cells = read;
    return FileResult::Done;
}

std::string BackupPath(const std::string& path) {
    // Only the last extension goes, so that "My.Song.CVN" and "My.Other.CVN" keep backups of
    // their own; a dot in a folder's name is never taken for one.
    const std::size_t nameStart = path.rfind('/') + 1;  // 0 when there is no folder
    const std::size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot >= nameStart;
    return path.substr(0, hasExtension ? dot : path.size()) + ".BAK";
}

FileResult WriteProjectFile(const std::string& named, const Patch& cells, std::string* why) {
    std::string bytes;
    if (!EncodeProject(cells, bytes, why)) return FileResult::Error;
    // Renaming over a link would replace the link: the file it leads to is saved instead.
    const std::optional<std::string> linkTarget = FollowLinks(named);
    if (!linkTarget) {
        Say(why, "cannot follow the link to its file: " + ErrorText());
        return FileResult::Error;
    }
    const std::string& path = *linkTarget;
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;

    // The temporary file sits beside the project so that the final rename stays on one file
    // system; O_EXCL keeps it from taking over anything that already exists.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = path + ".~" + std::to_string(::getpid()) + "." + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        Say(why, "cannot create a file beside it: " + ErrorText());
        return FileResult::Error;
    }
    bool written = WriteAll(fd, bytes) && (!replacing || ::fchmod(fd, old.st_mode & 07777) == 0);
    // Someone else's project (edited as root, say) keeps its owner where that is allowed.
    if (written && replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        static_cast<void>(::fchown(fd, old.st_uid, old.st_gid));
    written = written && ::fsync(fd) == 0;
    std::string writeError = written ? "" : ErrorText();
    if (::close(fd) != 0 && written) {
        written = false;
        writeError = ErrorText();
    }
    if (!written) {
        ::unlink(temporary.c_str());
        Say(why, writeError);
        return FileResult::Error;
    }

    const std::string backup = BackupPath(path);
    bool madeBackup = false;
    if (replacing && backup != path) {
        // rename replaces an older backup in one step.
        if (::rename(path.c_str(), backup.c_str()) != 0) {
            Say(why, "cannot make the backup " + backup + ": " + ErrorText());
            ::unlink(temporary.c_str());
            return FileResult::Error;
        }
        madeBackup = true;
    } else if (backup != path && ::unlink(backup.c_str()) != 0 && errno != ENOENT) {
        // With no project to keep, an older backup of that name still goes: what is left
        // beside the new file must never be mistaken for its previous version.
        Say(why, "cannot delete the older backup " + backup + ": " + ErrorText());
        ::unlink(temporary.c_str());
        return FileResult::Error;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        Say(why, ErrorText());
        if (madeBackup) ::rename(backup.c_str(), path.c_str());
        ::unlink(temporary.c_str());
        return FileResult::Error;
    }
    return FileResult::Done;
}

FileResult ReadProjectFile(const std::string& path, Patch& cells, std::string* why) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer that may never come.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        Say(why, ErrorText());
        return FileResult::Error;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        Say(why, S_ISDIR(info.st_mode) ? "a folder, not a regular file" : "not a regular file");
        ::close(fd);
        return FileResult::Error;
    }
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < kMaxReadBytes) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            Say(why, ErrorText());
            ::close(fd);
            return FileResult::Error;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return DecodeProject(bytes, cells, why);
}

}  // namespace corvane

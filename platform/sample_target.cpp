// Sample targets: symbolic links followed, a locked temporary beside a regular file, linked or
// renamed into place at the end; devices and pipes opened in place.
#include "sample_target.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace corvane::platform {

namespace {

constexpr int MaxLinkHops = 40;  // as many as the system itself follows
constexpr std::size_t RandomDigits = 16;

bool SameIdentity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder part of path ("." when it has none) and the name after the last slash.
void SplitPath(const char* path, char (&folder)[PATH_MAX], const char** name) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::snprintf(folder, sizeof folder, ".");
        *name = path;
        return;
    }
    const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(length), path);
    *name = slash + 1;
}

// A path as the console may show it: bytes that are not printable as \xNN.
void Escape(const char* text, char* out, std::size_t size) {
    std::size_t used = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        const bool plain = *c >= 0x20 && *c < 0x7F && *c != '\\';
        if (used + (plain ? 1 : 4) >= size) break;
        if (plain)
            out[used++] = static_cast<char>(*c);
        else
            used += static_cast<std::size_t>(std::snprintf(out + used, size - used, "\\x%02X", *c));
    }
    out[used] = '\0';
}

// Names for temporaries: the process, the time and a count, so that two runs never meet.
void TemporaryName(const char* folder, char (&path)[PATH_MAX]) {
    static std::uint64_t count = 0;
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::uint64_t mix =
        now ^ (static_cast<std::uint64_t>(getpid()) << 40) ^ (++count * 0x9E3779B97F4A7C15ull);
    mix ^= mix >> 29;
    mix *= 0xBF58476D1CE4E5B9ull;
    mix ^= mix >> 32;
    std::snprintf(path, sizeof path, "%s/%s%016llx%s", folder, TemporaryPrefix,
                  static_cast<unsigned long long>(mix), TemporarySuffix);
}

bool IsTemporaryName(const char* name) {
    const std::size_t prefix = std::strlen(TemporaryPrefix), suffix = std::strlen(TemporarySuffix);
    return std::strlen(name) == prefix + RandomDigits + suffix &&
           std::strncmp(name, TemporaryPrefix, prefix) == 0 &&
           std::strcmp(name + prefix + RandomDigits, TemporarySuffix) == 0;
}

}  // namespace

FileIdentity IdentityOf(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) return {};
    return {true, info.st_dev, info.st_ino};
}

bool IsFolder(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

void SweepStaleTemporaries(const char* folder) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) return;
    while (const dirent* item = readdir(dir)) {
        if (!IsTemporaryName(item->d_name)) continue;
        char path[PATH_MAX];
        if (std::snprintf(path, sizeof path, "%s/%s", folder, item->d_name) >=
            static_cast<int>(sizeof path))
            continue;
        const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat opened, named;
        // Its writer holds the lock while it lives; removed while the lock is ours, the file
        // cannot be one a writer has just made and is about to lock (it checks its name then).
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path, &named) == 0 &&
            SameIdentity(opened, named))
            unlink(path);
        close(fd);
    }
    closedir(dir);
}

bool SampleTarget::Claim(const char* path) {
    Discard();
    direct_ = sharable_ = unnamed_ = existed_ = false;
    reason_[0] = '\0';
    name_[0] = '\0';
    identity_ = {};
    if (std::snprintf(target_, sizeof target_, "%s", path) >= static_cast<int>(sizeof target_)) {
        errno = ENAMETOOLONG;
        return false;
    }
    // Follow the links to the file they end at: that file gets the render, the links stay.
    struct stat info {};
    existed_ = false;
    for (int hop = 0;; ++hop) {
        if (lstat(target_, &info) != 0) {
            if (errno != ENOENT) return false;
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            existed_ = true;
            break;
        }
        if (hop == MaxLinkHops) {
            errno = ELOOP;
            return false;
        }
        char link[PATH_MAX];
        const ssize_t length = readlink(target_, link, sizeof link - 1);
        if (length < 0) return false;
        link[length] = '\0';
        char folder[PATH_MAX];
        const char* name;
        SplitPath(target_, folder, &name);
        const int written = link[0] == '/'
                                ? std::snprintf(target_, sizeof target_, "%s", link)
                                : std::snprintf(target_, sizeof target_, "%s/%s", folder, link);
        if (written >= static_cast<int>(sizeof target_)) {
            errno = ENAMETOOLONG;
            return false;
        }
    }
    char folder[PATH_MAX];
    const char* name;
    SplitPath(target_, folder, &name);

    constexpr int Flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (existed_ && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (existed_ && !S_ISREG(info.st_mode)) {
        // A device or a pipe: written in place. A pipe without a reader refuses at once.
        fd_ = open(target_, Flags);
        if (fd_ < 0) return false;
        identity_ = IdentityOf(fd_);
        direct_ = true;
        sharable_ = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode);
        return true;
    }
    if (existed_) {
        // The earlier file must be one this user may write, as it was when it was overwritten.
        const int probe = open(target_, Flags);
        if (probe < 0) return false;
        identity_ = IdentityOf(probe);
        close(probe);
        struct stat parent {};
        if (stat(folder, &parent) == 0 && (parent.st_mode & S_ISVTX) != 0 && geteuid() != 0 &&
            parent.st_uid != geteuid() && info.st_uid != geteuid()) {
            char shown[PATH_MAX];
            Escape(target_, shown, sizeof shown);
            std::snprintf(reason_, sizeof reason_,
                          "%s: its folder lets only the file's owner replace it", shown);
            errno = EPERM;
            return false;
        }
    } else {
        // A missing file stands for itself by its folder and name. Making it and removing it at
        // once proves that it can be made, and leaves the folder as it was.
        if (std::strlen(name) == 0) {
            errno = EISDIR;
            return false;
        }
        const int probe = open(target_, Flags | O_CREAT | O_EXCL, 0666);
        if (probe < 0) return false;
        unlink(target_);
        close(probe);
        struct stat parent {};
        if (stat(folder, &parent) != 0) return false;
        identity_ = {true, parent.st_dev, parent.st_ino};
        std::snprintf(name_, sizeof name_, "%s", name);
    }
    if (MakeTemporary(existed_, info.st_uid, info.st_gid, info.st_mode)) return true;
    const int why = errno;
    if (existed_) {
        char shown[PATH_MAX];
        Escape(target_, shown, sizeof shown);
        std::snprintf(reason_, sizeof reason_, "%s: no temporary file can be made beside it (%s)",
                      shown, std::strerror(why));
    }
    errno = why;
    return false;
}

bool SampleTarget::MakeTemporary(bool existed, uid_t owner, gid_t group, mode_t mode) {
    char folder[PATH_MAX];
    const char* name;
    SplitPath(target_, folder, &name);
    SweepStaleTemporaries(folder);
    temporary_[0] = '\0';
    // Unnamed first: a crash or a power loss then leaves nothing in the folder at all.
    fd_ = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
        // Linking it into place later needs either the privilege or the process's file table.
        if (access(self, F_OK) == 0 || geteuid() == 0) {
            unnamed_ = true;
        } else {
            close(fd_);
            fd_ = -1;
        }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return false;
    }
    // A named temporary where the file system has no unnamed ones: locked at once, and checked
    // to be still ours, so that a sweep by another run can never take it.
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        TemporaryName(folder, temporary_);
        const int fd = open(temporary_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            temporary_[0] = '\0';
            return false;
        }
        struct stat opened, named;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
            lstat(temporary_, &named) == 0 && SameIdentity(opened, named)) {
            fd_ = fd;
            break;
        }
        close(fd);
    }
    if (fd_ < 0) {
        temporary_[0] = '\0';
        errno = EEXIST;
        return false;
    }
    if (unnamed_) flock(fd_, LOCK_EX | LOCK_NB);  // for the moment it has a name at the end
    if (existed) {
        // The owner first: changing it may clear the mode's set-id bits.
        [[maybe_unused]] const int owned = fchown(fd_, owner, group);
        fchmod(fd_, mode & 07777);
    }
    return true;
}

bool SampleTarget::Ready() {
    if (fd_ < 0) return false;
    if (!direct_) return true;
    const int flags = fcntl(fd_, F_GETFL);
    return flags >= 0 && fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool SampleTarget::IsSameAs(const SampleTarget& other) const {
    return fd_ >= 0 && other.fd_ >= 0 && !sharable_ && !other.sharable_ && identity_.known &&
           other.identity_.known && identity_.device == other.identity_.device &&
           identity_.inode == other.identity_.inode && std::strcmp(name_, other.name_) == 0;
}

bool SampleTarget::Is(const FileIdentity& identity) const {
    return fd_ >= 0 && !sharable_ && name_[0] == '\0' && identity.known && identity_.known &&
           identity_.device == identity.device && identity_.inode == identity.inode;
}

WriteResult SampleTarget::Write(const void* bytes, std::size_t count, std::size_t* written) {
    unsigned long done = 0;
    const WriteResult result = fd_ < 0 ? WriteResult::Failed : WriteAll(fd_, bytes, count, &done);
    if (written != nullptr) *written = done;
    return result;
}

bool SampleTarget::WriteAt(std::int64_t position, const void* bytes, std::size_t count) {
    const char* at = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = pwrite(fd_, at + done, count - done, position + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SampleTarget::LinkUnderTemporaryName() {
    char folder[PATH_MAX];
    const char* name;
    SplitPath(target_, folder, &name);
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        TemporaryName(folder, temporary_);
        if (linkat(fd_, "", AT_FDCWD, temporary_, AT_EMPTY_PATH) == 0 ||
            linkat(AT_FDCWD, self, AT_FDCWD, temporary_, AT_SYMLINK_FOLLOW) == 0) {
            unnamed_ = false;
            return true;
        }
        if (errno != EEXIST) break;
    }
    temporary_[0] = '\0';
    return false;
}

bool SampleTarget::Install() {
    if (fd_ < 0) return false;
    if (direct_) {
        const bool closed = close(fd_) == 0;
        fd_ = -1;
        return closed;
    }
    if (unnamed_ && !existed_) {
        // Nothing to replace: the file gets its name in one step.
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
        if (linkat(fd_, "", AT_FDCWD, target_, AT_EMPTY_PATH) == 0 ||
            linkat(AT_FDCWD, self, AT_FDCWD, target_, AT_SYMLINK_FOLLOW) == 0) {
            close(fd_);
            fd_ = -1;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    // Replacing a file: a name beside it first, then the rename, which no reader sees half done.
    if (unnamed_ && !LinkUnderTemporaryName()) return false;
    if (rename(temporary_, target_) != 0) return false;
    temporary_[0] = '\0';
    close(fd_);
    fd_ = -1;
    return true;
}

void SampleTarget::Discard() {
    if (fd_ < 0) return;
    if (temporary_[0] != '\0') unlink(temporary_);
    temporary_[0] = '\0';
    close(fd_);
    fd_ = -1;
    direct_ = sharable_ = unnamed_ = existed_ = false;
}

}  // namespace corvane::platform

// Buffered, checked writes of sample bytes, and the two-step opening that lets a run be refused.
#include "sample_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace corvane {

bool SampleFile::Open(const char* path) {
    if (Claim(path) && Commit()) return true;
    Release();
    return false;
}

bool SampleFile::OpenStream(std::FILE* stream) {
    Release();
    used_ = 0;
    written_ = 0;
    failed_ = false;
    stream_ = stream;
    if (stream_ == nullptr) return false;
    std::setvbuf(stream_, nullptr, _IONBF, 0);
    return true;
}

bool SampleFile::Claim(const char* path) {
    Release();
    used_ = 0;
    written_ = 0;
    failed_ = false;
    // O_NONBLOCK: a pipe without a reader refuses at once instead of holding the run forever.
    constexpr int Flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = open(path, Flags | O_CREAT | O_EXCL, 0666);
    createdByClaim_ = fd >= 0;
    if (createdByClaim_) std::snprintf(createdPath_, sizeof createdPath_, "%s", path);
    if (fd < 0 && errno == EEXIST) fd = open(path, Flags);
    // A link whose target is missing: writing through it creates the target, as it always
    // has, and that target is what a release must remove.
    if (fd < 0 && errno == ENOENT) {
        fd = open(path, Flags | O_CREAT, 0666);
        createdByClaim_ = fd >= 0 && realpath(path, createdPath_) != nullptr;
    }
    if (fd < 0) return false;
    claimedFd_ = fd;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        Release();
        return false;
    }
    device_ = info.st_dev;
    inode_ = info.st_ino;
    sharable_ = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode);
    return true;
}

bool SampleFile::IsSameFileAs(const SampleFile& other) const {
    return claimedFd_ >= 0 && other.claimedFd_ >= 0 && !sharable_ && device_ == other.device_ &&
           inode_ == other.inode_;
}

bool SampleFile::Commit() {
    if (claimedFd_ < 0) return false;
    const int fd = claimedFd_;
    struct stat info;
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // A pipe that has a reader is written like any file: wait for it rather than fail. A file
    // that is already empty (created by the claim, say) is left as it is: truncating it anyway
    // would make some file systems (ext4) write the whole file out as it is closed, their guard
    // for files replaced by truncation, which costs the render time for nothing.
    const int flags = fcntl(fd, F_GETFL);
    if ((regular && info.st_size > 0 && ftruncate(fd, 0) != 0) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return false;
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) return false;
    claimedFd_ = -1;
    createdByClaim_ = false;
    // Our own buffer sits in front; the stream's would only copy the bytes again.
    std::setvbuf(stream_, nullptr, _IONBF, 0);
    return true;
}

void SampleFile::Release() {
    if (claimedFd_ < 0) return;
    close(claimedFd_);
    if (createdByClaim_) unlink(createdPath_);
    claimedFd_ = -1;
    createdByClaim_ = false;
}

bool SampleFile::PutBytes(const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (used_ == BufferSize && !Flush()) return false;
        buffer_[used_++] = bytes[i];
    }
    return true;
}

bool SampleFile::Flush() {
    if (failed_ || stream_ == nullptr) return false;
    if (used_ > 0) {
        const std::size_t put = std::fwrite(buffer_, 1, used_, stream_);
        written_ += static_cast<std::int64_t>(put);
        if (put != used_) failed_ = true;
    }
    used_ = 0;
    return !failed_;
}

bool SampleFile::Overwrite(std::int64_t position, const unsigned char* bytes, std::size_t count) {
    if (stream_ == nullptr) return false;
    const int fd = fileno(stream_);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = pwrite(fd, bytes + done, count - done, position + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SampleFile::Close() {
    Release();
    if (stream_ == nullptr) return !failed_;
    const bool flushed = Flush();
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    return flushed && closed;
}

}  // namespace corvane

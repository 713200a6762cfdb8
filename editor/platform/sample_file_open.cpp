// Opening a sample file to read it back.
#include "editor/platform/sample_file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane {
namespace {

class OpenSampleFile : public SampleByteSource {
  public:
    OpenSampleFile(int fd, std::int64_t size) : fd_(fd), size_(size) {}
    ~OpenSampleFile() override { ::close(fd_); }
    OpenSampleFile(const OpenSampleFile&) = delete;
    OpenSampleFile& operator=(const OpenSampleFile&) = delete;

    std::int64_t Size() const override { return size_; }
    bool Rewind() override { return ::lseek(fd_, 0, SEEK_SET) == 0; }
    std::int64_t Read(char* bytes, std::size_t count) override {
        for (;;) {
            const ssize_t got = ::read(fd_, bytes, count);
            if (got >= 0 || errno != EINTR) return got;
        }
    }

  private:
    int fd_;
    std::int64_t size_;
};

void Say(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

}  // namespace

std::unique_ptr<SampleByteSource> OpenSampleFileToRead(const std::string& path, std::string* why) {
    // Looked at before it is opened: opening some devices already does something.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        Say(why, std::strerror(errno));
        return nullptr;
    }
    if (!S_ISREG(before.st_mode)) {
        Say(why, "not a regular file");
        return nullptr;
    }
    // O_NONBLOCK: should a pipe take the file's place in between, opening it does not wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        Say(why, std::strerror(errno));
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        Say(why, "not a regular file");
        return nullptr;
    }
    return std::make_unique<OpenSampleFile>(fd, static_cast<std::int64_t>(info.st_size));
}

}  // namespace corvane

// Buffered, checked writes of sample bytes.
#include "sample_file.h"

namespace corvane {

bool SampleFile::Open(const char* path) {
    stream_ = std::fopen(path, "wb");
    used_ = 0;
    failed_ = false;
    if (stream_ == nullptr) return false;
    // Our own buffer sits in front; the stream's would only copy the bytes again.
    std::setvbuf(stream_, nullptr, _IONBF, 0);
    return true;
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
    if (used_ > 0 && std::fwrite(buffer_, 1, used_, stream_) != used_) failed_ = true;
    used_ = 0;
    return !failed_;
}

bool SampleFile::Close() {
    if (stream_ == nullptr) return !failed_;
    const bool flushed = Flush();
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    return flushed && closed;
}

}  // namespace corvane

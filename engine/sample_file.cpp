// Buffered, checked writes of sample bytes, and the two-step opening that lets a run be refused.
#include "sample_file.h"

namespace corvane {

bool SampleFile::Open(const char* path) {
    if (Claim(path) && Commit()) return true;
    Discard();
    return false;
}

bool SampleFile::OpenStream(std::FILE* stream) {
    Discard();
    stream_ = stream;
    if (stream_ == nullptr) return false;
    // buffer_ already gathers the bytes, so stdio's own buffering is switched off; a failed write
    // then shows in the count fwrite returns to Flush, not first at fclose.
    std::setvbuf(stream_, nullptr, _IONBF, 0);
    return true;
}

void SampleFile::OpenInMemory() {
    Discard();
    inMemory_ = true;
}

bool SampleFile::Claim(const char* path) {
    Discard();
    return target_.Claim(path);
}

bool SampleFile::Commit() {
    if (!target_.IsClaimed() || !target_.Ready()) return false;
    committed_ = true;
    return true;
}

bool SampleFile::PutBytes(const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Flushes only when another byte needs the room: bytes that exactly fill the buffer stay
        // in it until the next write, Flush or Close.
        if (used_ == BufferSize && !Flush()) return false;
        buffer_[used_++] = bytes[i];
    }
    return true;
}

bool SampleFile::Flush() {
    if (failed_ || !IsOpen()) return false;
    // The bytes stay until the caller rewinds; a full buffer is a write that cannot be made.
    if (inMemory_) return used_ < BufferSize;
    if (used_ > 0) {
        std::size_t put = 0;
        if (stream_ != nullptr) {
            put = std::fwrite(buffer_, 1, used_, stream_);
            if (put != used_) failed_ = true;
        } else if (target_.Write(buffer_, used_, &put) != platform::WriteResult::Done) {
            failed_ = true;
        }
        // A short write counts too: 100 bytes taken of 4096 add 100.
        written_ += static_cast<std::int64_t>(put);
    }
    // Emptied even after a failure: the unwritten bytes are dropped, and failed_ makes each later
    // Flush return false until Discard clears it.
    used_ = 0;
    return !failed_;
}

bool SampleFile::Overwrite(std::int64_t position, const unsigned char* bytes, std::size_t count) {
    return committed_ && target_.WriteAt(position, bytes, count);
}

bool SampleFile::Close() {
    if (!IsOpen()) {
        Discard();
        return !failed_;
    }
    bool done = Flush();
    if (stream_ != nullptr) {
        // fclose stands first so that && cannot skip it after a failed flush; its own failure
        // counts as well.
        done = std::fclose(stream_) == 0 && done;
        stream_ = nullptr;
    } else if (!inMemory_) {
        done = done && target_.Install();
    }
    Discard();
    return done;
}

bool SampleFile::CloseKeepingWritten() {
    // No Flush here, so bytes still in the buffer are lost; a stream or an in-memory file is not
    // committed and gives false.
    const bool done = committed_ && target_.Install();
    Discard();
    return done;
}

void SampleFile::Discard() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    target_.Discard();
    committed_ = false;
    inMemory_ = false;
    used_ = 0;
    written_ = 0;
    failed_ = false;
}

}  // namespace corvane

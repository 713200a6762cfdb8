// A sample file being written: a fixed buffer in front of the file's target, every write
// checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "sample_target.h"

namespace corvane {

class SampleFile {
  public:
    // Claims and commits in one go; false when the file cannot be written.
    bool Open(const char* path);
    // Takes over a stream opened elsewhere (one that writes into memory, say).
    bool OpenStream(std::FILE* stream);
    // Keeps the samples in the buffer for the caller to take (Buffered) and start over
    // (Rewind): nothing is ever written anywhere, so no call touches the system. The caller
    // takes the samples before the buffer fills.
    void OpenInMemory();
    bool IsOpen() const { return stream_ != nullptr || committed_ || inMemory_; }

    // Opening in two steps, so that a run can be refused before anything is written:
    // Claim finds the file and prepares what will be written (a temporary file beside a
    // regular one, which stays as it is until the render has something to give), never
    // waiting for a pipe to get a reader; Commit makes it ready to write; Release undoes a
    // claim. Reason() says why a claim failed where the plain refusal does not say enough.
    bool Claim(const char* path);
    bool Commit();
    void Release() { Discard(); }
    const char* Reason() const { return target_.Reason(); }
    // What the claimed file is, so that two claims of one file can be told apart from two
    // files: the same file through another spelling or a link has the same identity.
    bool IsSameFileAs(const SampleFile& other) const { return target_.IsSameAs(other.target_); }
    bool Is(const platform::FileIdentity& identity) const { return target_.Is(identity); }

    // Appends one little-endian 16-bit sample; false once a write to the file has failed.
    bool PutSample(std::uint16_t sample) {
        if (used_ + 2 > BufferSize && !Flush()) return false;
        buffer_[used_] = static_cast<unsigned char>(sample & 0xFF);
        buffer_[used_ + 1] = static_cast<unsigned char>(sample >> 8);
        used_ += 2;
        return true;
    }
    // Appends raw bytes (the header); the result says whether buffered bytes could be flushed.
    bool PutBytes(const unsigned char* bytes, std::size_t count);

    // Whole samples, so a flush never splits one; 256 KiB makes a long render a few thousand
    // writes, and only the files a patch uses touch their buffers.
    static constexpr std::size_t BufferSize = 262144;

    // Samples that fit before the buffer must be written out.
    std::int32_t RoomInSamples() const {
        return static_cast<std::int32_t>((BufferSize - used_) / 2);
    }

    // Hands out room for count samples, which RoomInSamples must have allowed.
    unsigned char* Reserve(std::int32_t count) {
        unsigned char* at = buffer_ + used_;
        used_ += 2 * static_cast<std::size_t>(count);
        return at;
    }

    // The bytes recorded since the last Rewind, in memory mode.
    const unsigned char* Buffered() const { return buffer_; }
    std::size_t BufferedBytes() const { return used_; }
    void Rewind() { used_ = 0; }

    bool Flush();
    // Bytes handed to the operating system so far (what Flush has written out).
    std::int64_t BytesWritten() const { return written_; }
    // Overwrites bytes at a position in the file, for headers that must state what was
    // written after all; false where the file cannot be positioned (a pipe or a device).
    bool Overwrite(std::int64_t position, const unsigned char* bytes, std::size_t count);
    // Flushes and closes; the written file then takes the place of the earlier one. False if
    // any of it failed, and then the earlier file is as it was. The file is closed either way.
    bool Close();
    // Gives what reached the file before a write failed, and closes.
    bool CloseKeepingWritten();
    // Closes without giving anything: the earlier file stays exactly as it was.
    void Discard();
    // Whether the render would take the place of a file that was there when claimed.
    bool ReplacesAFile() const { return target_.ReplacesAFile(); }

  private:
    std::FILE* stream_ = nullptr;
    platform::SampleTarget target_;
    bool committed_ = false;
    bool inMemory_ = false;
    std::size_t used_ = 0;
    std::int64_t written_ = 0;
    bool failed_ = false;
    unsigned char buffer_[BufferSize];
};

}  // namespace corvane

// A sample file being written: a fixed buffer in front of an unbuffered stream, every write checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace corvane {

class SampleFile {
public:
    // Creates or empties the file for binary writing; false when it cannot be opened.
    bool Open(const char* path);
    bool IsOpen() const { return stream_ != nullptr; }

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

    // Samples that fit before the buffer must be written out.
    std::int32_t RoomInSamples() const { return static_cast<std::int32_t>((BufferSize - used_) / 2); }

    // Hands out room for count samples, which RoomInSamples must have allowed.
    unsigned char* Reserve(std::int32_t count) {
        unsigned char* at = buffer_ + used_;
        used_ += 2 * static_cast<std::size_t>(count);
        return at;
    }

    bool Flush();
    // Flushes and closes; false if either failed. The file is closed either way.
    bool Close();

private:
    static constexpr std::size_t BufferSize = 32768;  // whole samples, so a flush never splits one
    std::FILE* stream_ = nullptr;
    std::size_t used_ = 0;
    bool failed_ = false;
    unsigned char buffer_[BufferSize];
};

}  // namespace corvane

// Reading back a sample file as the engine wrote it: its format, its length, and a picture of
// what it holds that stays small whatever the file's size.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "editor/model/length.h"
#include "editor/model/waveform_columns.h"

namespace corvane {

// A WAV file's samples follow its 44-byte header; a raw file is samples from its first byte.
inline constexpr std::int64_t kWaveHeaderBytes = 44;

struct SampleFileFormat {
    bool Wave = false;
    std::int64_t SampleCount = 0;
    double Seconds() const { return SamplesToSeconds(static_cast<double>(SampleCount)); }
};

// The format of a file of size bytes that begins with first (at least its first 12 bytes, when
// it has them): WAV when it starts as a RIFF WAVE file, raw otherwise. The length is what the
// file holds, not what a header claims: a run that failed mid-write leaves a header promising
// more than was written.
SampleFileFormat SampleFileFormatOf(std::string_view first, std::int64_t size);

// Where a sample file's bytes come from (an open file, or memory).
class SampleByteSource {
  public:
    virtual ~SampleByteSource() = default;
    // The file's size when it was opened; reading stops there even if the file grows.
    virtual std::int64_t Size() const = 0;
    // Back to the first byte; false when that cannot be done.
    virtual bool Rewind() = 0;
    // Reads up to count bytes into bytes: how many were read, 0 at the end, -1 on an error.
    virtual std::int64_t Read(char* bytes, std::size_t count) = 0;
};

// Files of up to this many samples are kept whole (2 MiB), so that their picture zooms down to
// single samples; longer ones are kept as an outline of kOutlineBlocks min/max pairs (256 KiB).
inline constexpr std::int64_t kWholeSampleLimit = std::int64_t{1} << 20;
inline constexpr std::int64_t kOutlineBlocks = std::int64_t{1} << 16;
// What is read at a time.
inline constexpr std::size_t kSampleReadPiece = std::size_t{1} << 16;

struct SampleFileSummary {
    SampleFileFormat Format;
    int Peak = 0;                // the largest magnitude among the samples
    std::int64_t FullScale = 0;  // samples at full scale, as FullScaleSamples counts them
    // Every sample, for a file of up to kWholeSampleLimit samples; otherwise empty, and
    // Outline holds the file.
    std::vector<std::int16_t> Samples;
    WaveOutline Outline;
};

// The format of the file, from its first bytes; nothing when they cannot be read.
std::optional<SampleFileFormat> ReadSampleFileFormat(SampleByteSource& source);

// Reads the file from its start in pieces of kSampleReadPiece bytes. Nothing when the file
// cannot be read, or when cancel turns true between two pieces. A file that ends early (cut
// while being read) is summarised as far as it goes.
std::optional<SampleFileSummary> SummariseSampleFile(SampleByteSource& source,
                                                     const std::atomic<bool>* cancel = nullptr);

// A source over bytes in memory, for files made in memory.
class MemorySampleBytes : public SampleByteSource {
  public:
    explicit MemorySampleBytes(std::string_view bytes) : bytes_(bytes) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    bool Rewind() override {
        at_ = 0;
        return true;
    }
    std::int64_t Read(char* bytes, std::size_t count) override;

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace corvane

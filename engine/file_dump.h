// File dump (type 16): records its audio input as 16-bit mono samples in a WAV or raw file.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "sample_file.h"
#include "signal_level.h"

namespace corvane {

inline constexpr int WavHeaderSize = 44;

struct FileDumpState {
    SampleFile* file;  // owned by the engine's pool of sample files, one per module slot
};

// Level to 16-bit sample: v × 32767 / 12000, truncated, then limited to 16 bits, because the
// triangle's lowest entry lies just outside full scale and would otherwise wrap to a spike.
constexpr std::int16_t LevelToSample(SignalLevel level) {
    std::int32_t sample = std::int32_t{level} * 32767 / 12000;
    if (sample < -32768) sample = -32768;
    if (sample > 32767) sample = 32767;
    return static_cast<std::int16_t>(sample);
}

// The 44-byte RIFF WAVE header for sampleCount samples (which must satisfy WavSizesFit).
void MakeWavHeader(std::int32_t sampleCount, unsigned char (&header)[WavHeaderSize]);
constexpr bool WavSizesFit(std::int32_t sampleCount) {
    return sampleCount >= 0 && 2 * std::int64_t{sampleCount} + 36 <= 0xFFFFFFFFll;
}

// Opens the file (unless the run has opened it already) and, for format 0, writes the header.
// False when the file cannot be opened.
bool FileDumpOpen(FileDumpState& state, SampleFile& file, const char* path, std::int16_t format,
                  std::int32_t sampleCount);

// False when the sample cannot be written; the run then ends with that failure, at this tick.
// (Where the block-wise loop knows the buffer has room, it cannot fail.)
template <class Io>
inline bool FileDumpStep(FileDumpState& state, const Io& io) {
    const auto sample = static_cast<std::uint16_t>(LevelToSample(io.In(0)));
    return state.file->PutSample(sample);
}

// Every level's sample as its two bytes in the file (low byte first), by the level's 16 bits:
// a look-up is quicker than the division. Made by the compiler, so that no run spends time
// filling it and a run touches only the pages of the levels it writes.
extern const std::array<SampleBytes, 65536> LevelSampleBytes;

// Records count levels at once; the file's buffer must have room for them all.
inline void FileDumpRecordWithinRoom(FileDumpState& state, const SignalLevel* levels, int count) {
    unsigned char* out = state.file->Reserve(count);
    for (int j = 0; j < count; ++j)
        std::memcpy(out + 2 * j, &LevelSampleBytes[static_cast<std::uint16_t>(levels[j])], 2);
}
// False when the last bytes cannot be written or the close fails.
bool FileDumpClose(FileDumpState& state);
// For a run that stops before its end: writes out what was recorded, makes a WAV header state
// the samples that reached the file instead of the whole run, and closes. False when any of
// it fails; never ends the run.
bool FileDumpCloseEarly(FileDumpState& state, std::int16_t format);
// For a run that a failed write ends: gives what reached the file, at least one sample, with a
// WAV header stating what it holds. False when nothing is given.
bool FileDumpKeepWritten(FileDumpState& state, std::int16_t format);

}  // namespace corvane

// The render length: the typed length in seconds or samples, and the length an envelope suggests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/model/patch.h"

namespace corvane {

// Every sample file and preview runs at this rate; the conversions below are the editor's only
// way between samples and time.
inline constexpr std::int32_t kSampleRate = 44100;
inline constexpr std::int32_t kMaxSampleCount = 2147483647;

constexpr double SamplesToSeconds(double samples) {
    return samples / kSampleRate;
}
constexpr double SamplesToMilliseconds(double samples) {
    return samples * 1000.0 / kSampleRate;
}
// Whole milliseconds, rounded down, and the sample a whole millisecond starts at, rounded down:
// the scope's span boxes count whole milliseconds.
constexpr std::int64_t WholeMilliseconds(std::int64_t samples) {
    return samples * 1000 / kSampleRate;
}
constexpr std::int64_t MillisecondsToSamples(std::int64_t milliseconds) {
    return milliseconds * kSampleRate / 1000;
}
// The samples a sound device has played in that many microseconds, rounded down.
constexpr std::int64_t MicrosecondsToSamples(std::int64_t microseconds) {
    return microseconds * kSampleRate / 1000000;
}

enum class LengthUnit { Seconds, Samples };

// The sample count for a typed length, or nothing (the caller shows "Invalid number entered")
// for text that is not a number, a length of 0 or less, or more than kMaxSampleCount samples.
// Seconds count kSampleRate samples each; a fraction of a sample is rounded half to even, so 0.4
// samples is a count of 0.
std::optional<std::int32_t> ParseSampleLength(std::string_view text, LengthUnit unit);

// What the length field takes, said below "Invalid number entered" ("Sample length: a number
// of seconds above 0, up to 48695.77").
std::string SampleLengthRangeText(LengthUnit unit);

// The longest total of the active steps of any envelope, in seconds; nothing when there is no
// envelope or every total is 0.
std::optional<double> DefaultSampleLength(const Patch& cells);

// DefaultSampleLength as the length field shows it ("2.25"), or "" when there is none.
std::string DefaultSampleLengthText(const Patch& cells);

}  // namespace corvane

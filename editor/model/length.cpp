// The render length: the typed length in seconds or samples, and the length an envelope suggests.
#include "editor/model/length.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "editor/model/number_text.h"

namespace corvane {

std::optional<std::int32_t> ParseSampleLength(std::string_view text, LengthUnit unit) {
    std::optional<double> value = ParseNumber(text);
    if (!value || *value <= 0.0) return std::nullopt;
    double samples = unit == LengthUnit::Seconds ? *value * kSampleRate : *value;
    if (!(samples <= kMaxSampleCount)) return std::nullopt;
    // Rounding cannot pass the limit: the limit is an integer.
    return static_cast<std::int32_t>(RoundHalfEven(samples));
}

std::string SampleLengthRangeText(LengthUnit unit) {
    if (unit == LengthUnit::Samples)
        return "Sample length: a number of samples above 0, up to " +
               std::to_string(kMaxSampleCount);
    // The longest length in seconds, cut (not rounded) to two decimals so it is still taken.
    const double seconds = std::floor(kMaxSampleCount * 100.0 / kSampleRate) / 100.0;
    return "Sample length: a number of seconds above 0, up to " +
           std::string(TrimBlanks(DecimalText(seconds)));
}

std::optional<double> DefaultSampleLength(const Patch& cells) {
    double longest = 0.0;
    for (const CellRecord& cell : cells) {
        if (cell.TypeCode != kEnvelopeGenerator) continue;
        // A step count from a project file is not limited; only the eight steps exist.
        int steps = std::clamp<int>(cell.Params[kEnvStepCount], 0, kEnvMaxSteps);
        // Summed in whole milliseconds and divided once, so 100 + 200 ms reads 0.3, not
        // 0.30000000000000004.
        std::int32_t totalMs = 0;
        for (int j = 1; j <= steps; ++j) totalMs += cell.Params[kEnvFirstTime + j - 1];
        longest = std::max(longest, totalMs / 1000.0);
    }
    if (longest <= 0.0) return std::nullopt;
    return longest;
}

std::string DefaultSampleLengthText(const Patch& cells) {
    std::optional<double> seconds = DefaultSampleLength(cells);
    if (!seconds) return "";
    // Shortest text that reads back as the same value; locale independent.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, *seconds);
    return std::string(buffer, result.ptr);
}

}  // namespace corvane

// Builds the waveform tables by the exact stepping and truncation that sample files depend on.
#include "wave_tables.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "file_dump.h"
#include "oscillator.h"

namespace corvane {

SignalLevel WaveTable[WaveTableCount * WaveTableLength];
SampleBytes WaveSampleBytes[WaveTableCount][2][2 * WaveTableLength];

namespace {

// Float to level, truncating toward zero (never rounding, never flooring).
SignalLevel Truncate(float value) {
    return static_cast<SignalLevel>(static_cast<int>(value));
}

void BuildSawtooth(SignalLevel* table) {
    // The running value is stepped in single precision; computing 12000 − i·step
    // directly gives different entries in about a quarter of the table.
    const float step = 4.449388f;  // 24000/5394 in single precision
    float a = 12000.0f;
    for (int i = 0; i < WaveTableLength; ++i) {
        table[i] = Truncate(a);
        a = a - step;
    }
}

void BuildTriangle(SignalLevel* table) {
    const float step = 8.898776f;  // 24000/2697 in single precision
    float b = 0.0f;
    int j = 0;
    for (; j < 1348; ++j) {
        table[j] = Truncate(b);
        b = b + step;
    }
    for (; j < 4045; ++j) {
        table[j] = Truncate(b);
        b = b - step;
    }
    for (; j < WaveTableLength; ++j) {
        table[j] = Truncate(b);
        b = b + step;
    }
}

void BuildSine(SignalLevel* table) {
    // The divisor is 5394/(2π) rounded to single precision; the exact value moves three entries.
    const double divisor = static_cast<double>(858.48175f);
    for (int i = 0; i < WaveTableLength; ++i) {
        table[i] = static_cast<SignalLevel>(static_cast<int>(std::sin(i / divisor) * 12000.0));
    }
}

}  // namespace

namespace {

void BuildLevels() {
    static std::once_flag once;
    std::call_once(once, [] {
        BuildSawtooth(WaveTable + 0 * WaveTableLength);
        BuildTriangle(WaveTable + 2 * WaveTableLength);
        BuildSine(WaveTable + 1 * WaveTableLength);
    });
}

void BuildSampleBytes(int waveform) {
    static std::once_flag once[WaveTableCount];
    std::call_once(once[waveform], [waveform] {
        for (int entry = 0; entry < WaveTableLength; ++entry) {
            const SignalLevel sample = WaveTable[waveform * WaveTableLength + entry];
            WaveSampleBytes[waveform][0][entry] =
                LevelSampleBytes[static_cast<std::uint16_t>(OscillatorMainLevel<false>(sample))];
            WaveSampleBytes[waveform][1][entry] =
                LevelSampleBytes[static_cast<std::uint16_t>(OscillatorMainLevel<true>(sample))];
        }
        for (auto& range : WaveSampleBytes[waveform])
            std::copy(range, range + WaveTableLength, range + WaveTableLength);
    });
}

}  // namespace

void BuildWaveTables() {
    BuildLevels();
    for (int w = 0; w < WaveTableCount; ++w) BuildSampleBytes(w);
}

void BuildWaveTablesFor(int waveform) {
    BuildLevels();
    if (waveform >= 0 && waveform < WaveTableCount) BuildSampleBytes(waveform);
}

}  // namespace corvane

// Oscillator (type 1): table-driven sawtooth, sine, triangle and variable pulse with sync in and out.
#pragma once

#include <cstdint>

#include "signal_level.h"

namespace corvane {

inline constexpr int OscillatorWaveformCount = 4;  // 0 saw, 1 sine, 2 triangle, 3 pulse

struct OscillatorState {
    std::int32_t phase;  // thousandths of a table entry, 0 … 5393999
    std::int16_t waveform;
    std::int16_t bipolar;
    std::int16_t first;  // 1 until the first tick has run
};

void OscillatorInit(OscillatorState& state, std::int16_t waveform, std::int16_t bipolar);
void OscillatorTick(const CurrentModule& module);

}  // namespace corvane

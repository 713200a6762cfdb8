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
    std::int32_t pitchSum;   // the pitch inputs' last sum …
    std::int32_t increment;  // … and the phase increment it gives
};

void OscillatorInit(OscillatorState& state, std::int16_t waveform, std::int16_t bipolar);
// The tick for any oscillator; the bus uses OscillatorHandler's, made for this one's waveform
// and range, which behaves identically.
void OscillatorTick(const CurrentModule& module);
TickHandler OscillatorHandler(const OscillatorState& state);

}  // namespace corvane

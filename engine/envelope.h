// Envelope generator (type 7): up to eight linear ramps from a first level, restarted by a trigger.
#pragma once

#include <climits>
#include <cstdint>

#include "signal_level.h"

namespace corvane {

inline constexpr int MaxEnvelopeSteps = 8;
inline constexpr int EnvelopeValueCount = 18;  // count, first level, then eight (level, ms) pairs

struct EnvelopeState {
    std::int16_t level[MaxEnvelopeSteps + 1];
    std::int32_t duration[MaxEnvelopeSteps + 1];  // [1..8] in samples; [0] unused
    std::int32_t rate[MaxEnvelopeSteps + 1];      // [1..count] accumulator increments
    std::int16_t step;                            // 1 … count + 1; count + 1 means finished
    std::int16_t count;
    std::int32_t progress;  // 0 at a step's start, about 240000000 at its end
    // The current step, as each tick reads it: samples until its end check passes (the step's
    // duration less the samples it has run; below 0, the next tick moves on), the level it starts
    // from, how far it goes and its rate. A finished envelope holds its last level as a step
    // that goes nowhere and never ends, so that a tick needs no test for it.
    std::int32_t countdown;
    std::int32_t from;
    std::int32_t difference;
    std::int32_t increment;
};

// values: the eighteen integers in file order. Every used step's time must be at least 1 ms
// and count within 0 … 8; the reader refuses anything else before calling this.
void EnvelopeInit(EnvelopeState& state, const std::int16_t (&values)[EnvelopeValueCount]);
// A step's output at a point of its ramp: from `previous`, `difference` further at the step's
// end. The inner division comes first; together they keep the product within 32 bits. progress
// is never negative (each step starts it at 0 and adds a positive rate), so the unsigned
// division gives what the signed one would, and is the shorter.
inline SignalLevel EnvelopeRampLevel(std::int32_t previous, std::int32_t difference,
                                     std::int32_t progress) {
    const auto steps = static_cast<std::int32_t>(static_cast<std::uint32_t>(progress) / 10000u);
    return static_cast<SignalLevel>(previous + (difference * steps) / 24000);
}

// Makes `step` the current step, from its start; any step after the last is the finished one.
inline void EnvelopeEnterStep(EnvelopeState& s, int step) {
    s.progress = 0;
    if (step <= s.count) {
        s.step = static_cast<std::int16_t>(step);
        s.countdown = s.duration[step];
        s.from = s.level[step - 1];
        s.difference = s.level[step] - s.level[step - 1];
        s.increment = s.rate[step];
    } else {
        s.step = static_cast<std::int16_t>(s.count + 1);
        s.countdown = INT32_MAX;  // more than any run has samples
        s.from = s.level[s.count];
        s.difference = 0;
        s.increment = 0;
    }
}

// Integer-only ramps driven by a fixed-point progress accumulator. The finished envelope's
// level comes out of the same formula: its difference is 0.
template <class Io>
[[gnu::always_inline]] inline void EnvelopeStep(EnvelopeState& s, const Io& io) {
    if (io.In(0) == FullScale) [[unlikely]]
        EnvelopeEnterStep(s, 1);
    if (s.countdown < 0) [[unlikely]]
        EnvelopeEnterStep(s, s.step + 1);
    io.SetMain(EnvelopeRampLevel(s.from, s.difference, s.progress));
    s.progress += s.increment;
    --s.countdown;
}

}  // namespace corvane

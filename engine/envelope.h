// Envelope generator (type 7): up to eight linear ramps from a first level, restarted by a trigger.
#pragma once

#include <cstdint>

#include "signal_level.h"

namespace corvane {

inline constexpr int MaxEnvelopeSteps = 8;
inline constexpr int EnvelopeValueCount = 18;  // count, first level, then eight (level, ms) pairs

struct EnvelopeState {
    std::int16_t level[MaxEnvelopeSteps + 1];
    std::int32_t duration[MaxEnvelopeSteps + 1];  // [1..8] in samples; [0] unused
    std::int32_t counter;
    std::int32_t rate[MaxEnvelopeSteps + 1];  // [1..count] accumulator increments
    std::int16_t step;                        // 1 … count + 1; count + 1 means finished
    std::int16_t count;
    std::int32_t progress;  // 0 at a step's start, about 240000000 at its end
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

// Integer-only ramps driven by a fixed-point progress accumulator.
template <class Io>
inline void EnvelopeStep(EnvelopeState& s, const Io& io) {
    if (io.In(0) == FullScale) {
        s.step = 1;
        s.counter = 0;
        s.progress = 0;
    }
    if (s.step <= s.count && s.counter > s.duration[s.step]) {
        ++s.step;
        s.counter = 0;
        s.progress = 0;
    }
    SignalLevel output;
    if (s.step <= s.count) {
        const std::int32_t previous = s.level[s.step - 1];
        const std::int32_t difference = s.level[s.step] - previous;
        output = EnvelopeRampLevel(previous, difference, s.progress);
        s.progress += s.rate[s.step];
    } else {
        output = s.level[s.count];
    }
    ++s.counter;
    io.SetMain(output);
}

}  // namespace corvane

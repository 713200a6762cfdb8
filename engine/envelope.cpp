// Envelope tick: integer-only ramps driven by a fixed-point progress accumulator.
#include "envelope.h"

namespace corvane {

void EnvelopeInit(EnvelopeState& state, const std::int16_t (&values)[EnvelopeValueCount]) {
    state.count = values[0];
    state.level[0] = values[1];
    state.duration[0] = 0;
    state.rate[0] = 0;
    for (int k = 1; k <= MaxEnvelopeSteps; ++k) {
        state.level[k] = values[2 * k];
        // The reference multiplies by the double 44.1 and truncates; for 16-bit times that
        // is exactly 441·T/10 in integers.
        state.duration[k] = static_cast<std::int32_t>(values[2 * k + 1] * 44.1);
        state.rate[k] = 0;
    }
    for (int k = 1; k <= state.count; ++k) state.rate[k] = 240000000 / state.duration[k];
    state.step = 1;
    state.counter = 0;
    state.progress = 0;
}

void EnvelopeTick(const CurrentModule& module) {
    auto& s = *static_cast<EnvelopeState*>(module.CurrentState);
    if (*module.CurrentInputs[0] == FullScale) {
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
        // The inner division comes first; together they keep the product within 32 bits.
        output = static_cast<SignalLevel>(previous + (difference * (s.progress / 10000)) / 24000);
        s.progress += s.rate[s.step];
    } else {
        output = s.level[s.count];
    }
    ++s.counter;
    *module.CurrentMainOutput = output;
}

}  // namespace corvane

// Envelope set-up: durations in samples and the per-step rates.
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
    EnvelopeEnterStep(state, 1);
}

}  // namespace corvane

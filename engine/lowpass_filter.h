// Low-pass filter (type 5): two-pole resonant bilinear-transform filter with table-driven cut-off.
#pragma once

#include <cstdint>

#include "filter_arithmetic.h"
#include "filter_state.h"
#include "signal_level.h"

namespace corvane {

void FilterInit(FilterState& state);

// The cut-off level from the three cut-off inputs, summed in 32 bits and then limited.
inline SignalLevel FilterCutoff(std::int32_t in1, std::int32_t in2, std::int32_t in3) {
    return ClampControl(in1 + in2 + in3);
}

inline SignalLevel FilterResonance(SignalLevel in4) {
    return ClampControl(in4);
}

template <class Io>
inline void FilterStep(FilterState& s, const Io& io) {
    const SignalLevel cutoff = FilterCutoff(io.In(1), io.In(2), io.In(3));
    const SignalLevel resonance = FilterResonance(io.In(4));
    FilterRegisters r(s);
    const SignalLevel out =
        FilterTickOn(r, io.In(0), WeighFilter(cutoff, resonance), cutoff, resonance);
    s = r.Stored();
    io.SetMain(out);
}

// n ticks with one cut-off and resonance: audio[j] in, out[j] out.
inline void FilterRunSteady(FilterState& s, const SignalLevel* audio, SignalLevel* out, int n,
                            SignalLevel cutoff, SignalLevel resonance) {
    const FilterWeights w = WeighFilter(cutoff, resonance);
    FilterRegisters r(s);
    for (int j = 0; j < n; ++j) out[j] = FilterTickOn(r, audio[j], w, cutoff, resonance);
    s = r.Stored();
}

}  // namespace corvane

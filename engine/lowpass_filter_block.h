// The low-pass filter's runners for the block-wise loop: a filter alone, and filters feeding
// one another's cut-off.
#pragma once

#include "block_io.h"
#include "lowpass_filter.h"

namespace corvane {

struct SignalBus;

// Sample t of a filter of a feedback group, on its registers; `table` holds its weights by
// cut-off level where its resonance is a set level, and is null otherwise.
inline void StepGroupFilter(FilterRegisters& r, const BlockIo& o, int t,
                            const FilterWeights* table) {
    const SignalLevel cutoff = FilterCutoff(o.in[1][t], o.in[2][t], o.in[3][t]);
    const SignalLevel resonance = FilterResonance(o.in[4][t]);
    const FilterWeights w = table != nullptr ? table[cutoff] : WeighFilter(cutoff, resonance);
    o.main[t] = FilterTickOn(r, o.in[0][t], w, cutoff, resonance);
}

// The weights table of a filter of a feedback group, or null when its resonance moves.
const FilterWeights* GroupFilterWeights(const SignalBus& bus, int module);

// Filter `module`, in a group of its own, for n samples.
void RunFilterAlone(SignalBus& bus, int module, int n);

// A feedback group of `size` filters and nothing else, for n samples.
void RunFilterGroup(SignalBus& bus, const int* members, int size, int n);

}  // namespace corvane

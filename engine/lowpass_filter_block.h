// The low-pass filter's runners for the block-wise loop: a filter alone, and filters feeding
// one another's cut-off.
#pragma once

#include "block_io.h"
#include "lowpass_filter.h"

namespace corvane {

struct SignalBus;

// Sample t of a filter of a feedback group, on its registers. Tabled: its resonance is a set
// level (the same at every sample) and `table` holds its weights by cut-off level.
template <bool Tabled>
inline void StepGroupFilterOf(FilterRegisters& r, const BlockIo& o, int t,
                              const FilterWeights* table) {
    const SignalLevel cutoff = FilterCutoff(o.in[1][t], o.in[2][t], o.in[3][t]);
    const SignalLevel resonance = FilterResonance(o.in[4][Tabled ? 0 : t]);
    const FilterWeights w = Tabled ? table[cutoff] : WeighFilter(cutoff, resonance);
    o.main[t] = FilterTickOn(r, o.in[0][t], w, cutoff, resonance);
}

// The same, `table` null where the resonance moves.
inline void StepGroupFilter(FilterRegisters& r, const BlockIo& o, int t,
                            const FilterWeights* table) {
    if (table != nullptr) return StepGroupFilterOf<true>(r, o, t, table);
    StepGroupFilterOf<false>(r, o, t, table);
}

// A filter's cut-off inputs in a feedback group whose first two filters' outputs are kept in
// registers: an input that reads either of them takes that filter's output through its mask
// (−1 or 0); the others are summed as the step reads them (set levels once, moving rows each
// sample). Grouped this way, each register passes a single addition on its way to the cut-off.
// A second input reading the same filter keeps its row, which that filter writes all the same.
struct FilterCutoffFeed {
    InputSum inputs;
    std::int32_t fromFirst;
    std::int32_t fromSecond;
};

// The feed of filter `module`'s cut-off, `first` and `second` the filters kept in registers
// (−1 for none).
FilterCutoffFeed FeedCutoff(const BlockPlan& plan, int module, int first, int second);

// The cut-off at sample t, `first` and `second` those filters' latest outputs: the current
// sample's for a filter that runs before this one, the previous one's for the others. Moving:
// the feed's moving rows.
template <int Moving>
[[gnu::always_inline]] inline SignalLevel FedCutoff(const FilterCutoffFeed& f, std::ptrdiff_t t,
                                                    SignalLevel first, SignalLevel second) {
    return FilterCutoff(f.inputs.At<Moving>(t), first & f.fromFirst, second & f.fromSecond);
}

// The weights table of a filter of a feedback group, or null when its resonance moves.
const FilterWeights* GroupFilterWeights(const SignalBus& bus, int module);

// Filter `module`, in a group of its own, for n samples.
void RunFilterAlone(SignalBus& bus, int module, int n);

// A feedback group of `size` filters and nothing else, for n samples.
void RunFilterGroup(SignalBus& bus, const int* members, int size, int n);

}  // namespace corvane

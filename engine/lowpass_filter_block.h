// The low-pass filter's runners for the block-wise loop: a filter alone, and filters feeding
// one another's cut-off.
#pragma once

#include "block_io.h"
#include "lowpass_filter.h"
#include "path_counts.h"

namespace corvane {

struct SignalBus;

// Where a group filter's weights come from: its table (its resonance is a set level), worked out
// from its cut-off and resonance (again only where one of them changed, where `weighed` keeps
// them), or whichever `table` says (null: worked out).
enum class WeightsFrom { Table, Computed, TableIfAny };

// One sample of a filter of a feedback group, the step every runner of such groups takes: the
// cut-off from its three terms (inputs, or sums of them, or another filter's output that comes
// by another way), through FilterCutoff as a filter alone sums them, then the weights and the
// tick. Returns the main output.
template <EstimateOrder Order, WeightsFrom From>
[[gnu::always_inline]] inline SignalLevel StepGroupFilter(
    FilterRegisters& r, SignalLevel audio, std::int32_t cutoff1, std::int32_t cutoff2,
    std::int32_t cutoff3, SignalLevel resonance, const FilterWeights* table,
    WeighedLevels* weighed) {
    const SignalLevel cutoff = FilterCutoff(cutoff1, cutoff2, cutoff3);
    const bool tabled =
        From == WeightsFrom::Table || (From == WeightsFrom::TableIfAny && table != nullptr);
    // The weights where they are kept (a table's, the last ones worked out), not a copy of
    // them, which would cost a store and a load of its own every sample.
    if (weighed != nullptr && !tabled) {
        if (!weighed->Holds(cutoff, resonance)) {
            // The levels have changed: this sample's z with the division last (see
            // FilterEstimateReciprocalLast), the weights kept for the samples after it.
            CountPath(DataPath::FreshWeights);
            const FilterTerms terms = FilterTermsOf(cutoff, resonance);
            weighed->Keep(cutoff, resonance, terms);
            const double x0 = audio;
            return FilterTickFrom(r, x0,
                                  FilterEstimateReciprocalLast(x0, r.x1, r.x2, r.y1, r.y2, terms),
                                  weighed->weights, cutoff, resonance);
        }
        return FilterTickOn<Order>(r, audio, weighed->weights, cutoff, resonance);
    }
    if (weighed != nullptr) return FilterTickOn<Order>(r, audio, table[cutoff], cutoff, resonance);
    const FilterWeights w = tabled ? table[cutoff] : WeighFilter(cutoff, resonance);
    return FilterTickOn<Order>(r, audio, w, cutoff, resonance);
}

// The weights table of a filter of a feedback group, or null when its resonance moves.
const FilterWeights* GroupFilterWeights(const SignalBus& bus, int module);

// Filter `module`, in a group of its own, for n samples.
void RunFilterAlone(SignalBus& bus, int module, int n);

// Two filters feeding each other's cut-off, as the plan found them fit for it (their audio
// and resonance from outside, each cut-off reading each filter at most once), for n samples.
void RunFilterPair(SignalBus& bus, const int* members, int n);

// Filters `members`, each alone in its group and each after the first reading the one before
// it as its audio, as the plan found them fit for it, for n samples.
void RunFilterChain(SignalBus& bus, const int* members, int length, int n);

// A feedback group of `size` filters and nothing else, for n samples.
void RunFilterGroup(SignalBus& bus, const int* members, int size, int n);

}  // namespace corvane

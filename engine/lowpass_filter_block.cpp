// The low-pass filter's runners for the block-wise loop.
#include "lowpass_filter_block.h"

#include <algorithm>

#include "block_io.h"
#include "filter_wavefront.h"
#include "lowpass_filter.h"
#include "path_counts.h"
#include "signal_bus.h"

namespace corvane {

namespace {

// Filters feeding each other's cut-off: from one filter's output through the next one's
// cut-off to its output, every sample is one long chain of dependent steps, so each step keeps
// to the shortest path there is: the states in registers (for groups of a size known here),
// and weights from a table where the resonance is a set level.
template <int FixedSize>
void RunFiltersInRegisters(SignalBus& bus, const int* members, int runtimeSize, int n) {
    constexpr bool fixed = FixedSize > 0;
    const int size = fixed ? FixedSize : runtimeSize;
    constexpr int Room = fixed ? FixedSize : MaxModules;
    BlockPlan& plan = bus.Blocks;
    BlockIo io[Room];
    FilterRegisters registers[Room];
    const FilterWeights* weights[Room];
    WeighedLevels weighed[Room];
    for (int s = 0; s < size; ++s) {
        io[s] = IoAtBlockStart(plan, members[s]);
        registers[s] = FilterRegisters(bus.States[members[s]].filter);
        weights[s] = GroupFilterWeights(bus, members[s]);
    }
    for (int t = 0; t < n; ++t) {
#pragma GCC unroll 4
        for (int s = 0; s < size; ++s) {
            const BlockIo& o = io[s];
            o.main[t] = StepGroupFilter<EstimateOrder::PastOutputLast, WeightsFrom::TableIfAny>(
                registers[s], o.in[0][t], o.in[1][t], o.in[2][t], o.in[3][t],
                FilterResonance(o.in[4][t]), weights[s], &weighed[s]);
        }
    }
    for (int s = 0; s < size; ++s) bus.States[members[s]].filter = registers[s].Stored();
}

// One filter of a feedback pair, as the pair's loop sees it.
struct PairMember {
    const SignalLevel* audio;
    const SignalLevel* cutoff[3];  // an input that reads either filter reads silence here …
    std::int32_t fromFirst;        // … and comes in through these masks instead (−1 or 0)
    std::int32_t fromSecond;
    const SignalLevel* resonance;
    SignalLevel* out;
    const FilterWeights* weights;  // by cut-off level where the resonance is a set level, or null
    FilterRegisters registers;
};

inline SignalLevel StepPairMember(PairMember& f, int t, SignalLevel first, SignalLevel second) {
    // An input that reads either filter has silence in its row and that filter's output through
    // its mask, so the three inputs' sum is the rows' sum and the two masked outputs. Grouped
    // this way, each output passes a single addition on its way to the next filter's cut-off.
    const std::int32_t rows = std::int32_t{f.cutoff[0][t]} + f.cutoff[1][t] + f.cutoff[2][t];
    const bool setResonance = f.weights != nullptr;
    // A wired resonance's weights are worked out every sample here: keeping the last ones as
    // the other runners do costs the pair's two states their registers, more than it saves.
    const SignalLevel out = StepGroupFilter<EstimateOrder::PastOutputLast, WeightsFrom::TableIfAny>(
        f.registers, f.audio[t], rows, first & f.fromFirst, second & f.fromSecond,
        FilterResonance(f.resonance[setResonance ? 0 : t]), f.weights, nullptr);
    f.out[t] = out;
    return out;
}

// Whether filters `members` (a group of their own, fed back or not) stay silent over the
// block's n samples (see FilterStateSilent): every state zero, every output they read of each
// other 0 where the block starts, every audio input from outside the group 0 throughout. Their
// cut-off and resonance play no part in silence.
bool SilentOverBlock(const SignalBus& bus, const int* members, int size, int n) {
    const BlockPlan& plan = bus.Blocks;
    for (int s = 0; s < size; ++s) {
        const int m = members[s];
        if (!FilterStateSilent(bus.States[m].filter) || plan.outputs[m][0][0] != 0) return false;
    }
    for (int s = 0; s < size; ++s) {
        const int m = members[s];
        bool fromGroup = false;
        for (int other = 0; other < size; ++other)
            fromGroup = fromGroup || plan.inputSource[m][0].Reads(members[other], 0);
        if (fromGroup) continue;  // 0 by induction: those rows are still to be written
        const SignalLevel* audio = plan.inputBase[m][0];
        SignalLevel any = 0;
        for (int t = 0; t < n; ++t) any |= audio[t];  // runs on vectors, unlike an early exit
        if (any != 0) return false;
    }
    return true;
}

// The same outputs and states as n ticks of each filter would leave.
void RunSilent(SignalBus& bus, const int* members, int size, int n) {
    CountPath(DataPath::SilentFilters);
    for (int s = 0; s < size; ++s) {
        const int m = members[s];
        SignalLevel* out = &bus.Blocks.outputs[m][0][1];
        std::fill(out, out + n, SignalLevel{0});
        bus.States[m].filter = FilterStateAfterSilence(bus.States[m].filter, n);
    }
}

}  // namespace

const FilterWeights* GroupFilterWeights(const SignalBus& bus, int module) {
    const int first = bus.Blocks.weightTableOf[module];
    return first >= 0 ? &bus.Blocks.weightTables[first] : nullptr;
}

// Each one's output reaches the other's cut-off through a register instead of through memory,
// which takes a store and a load off the chain that every sample of the pair waits for.
void RunFilterPair(SignalBus& bus, const int* members, int n) {
    if (SilentOverBlock(bus, members, 2, n)) return RunSilent(bus, members, 2, n);
    CountPath(DataPath::SoundingFilters);
    static constexpr SignalLevel Silence[BlockLength + 1] = {};
    BlockPlan& plan = bus.Blocks;
    PairMember pair[2];
    for (int s = 0; s < 2; ++s) {
        const BlockIo io = IoAtBlockStart(plan, members[s]);
        PairMember& f = pair[s];
        f.audio = io.in[0];
        f.resonance = io.in[4];
        f.out = io.main;
        f.fromFirst = f.fromSecond = 0;
        for (int k = 1; k <= 3; ++k) {
            f.cutoff[k - 1] = io.in[k];
            for (int member = 0; member < 2; ++member) {
                if (!plan.inputSource[members[s]][k].Reads(members[member], 0)) continue;
                (member == 0 ? f.fromFirst : f.fromSecond) = -1;
                f.cutoff[k - 1] = Silence;
            }
        }
        f.weights = GroupFilterWeights(bus, members[s]);
        f.registers = FilterRegisters(bus.States[members[s]].filter);
    }
    // Within a sample the first filter runs first: it reads the second's previous output and
    // its own, the second reads the first's current one and its own previous one.
    SignalLevel first = plan.outputs[members[0]][0][0];
    SignalLevel second = plan.outputs[members[1]][0][0];
    for (int t = 0; t < n; ++t) {
        first = StepPairMember(pair[0], t, first, second);
        second = StepPairMember(pair[1], t, first, second);
    }
    for (int s = 0; s < 2; ++s) bus.States[members[s]].filter = pair[s].registers.Stored();
}

// n ticks of a filter alone whose cut-off or resonance moves, the same as n FilterSteps: the
// state stays on its registers from tick to tick (a tick stores each value as the float it
// holds, and loads it back exactly: see FilterRegisters), and the weights are worked out again
// only where the cut-off or resonance level differs from the sample before (WeighedLevels).
namespace {
void FilterRunMoving(FilterState& s, const BlockIo& io, int n) {
    FilterRegisters r(s);
    WeighedLevels weighed;
    for (int j = 0; j < n; ++j) {
        const SignalLevel cutoff = FilterCutoff(io.in[1][j], io.in[2][j], io.in[3][j]);
        const SignalLevel resonance = FilterResonance(io.in[4][j]);
        io.main[j] =
            FilterTickOn(r, io.in[0][j], weighed.For(cutoff, resonance), cutoff, resonance);
    }
    s = r.Stored();
}
}  // namespace

// A filter alone whose cut-off and resonance hold still over the block (set levels, a held
// envelope) works out its weights once for the block instead of every sample.
void RunFilterAlone(SignalBus& bus, int module, int n) {
    if (SilentOverBlock(bus, &module, 1, n)) return RunSilent(bus, &module, 1, n);
    auto& stored = bus.States[module].filter;
    FilterState state = stored;
    BlockIo io = IoAtBlockStart(bus.Blocks, module);
    bool steady = true;
    for (int k = 1; k < InputsPerModule && steady; ++k)
        steady = SteadyOverBlock(bus.Blocks, module, io, k, n);
    CountPath(steady ? DataPath::SteadyFilter : DataPath::MovingFilter);
    if (steady) {
        FilterRunSteady(state, io.in[0], io.main, n, FilterCutoff(io.In(1), io.In(2), io.In(3)),
                        FilterResonance(io.In(4)));
    } else {
        FilterRunMoving(state, io, n);
    }
    stored = state;
}

namespace {

// Filters in series whose cut-offs and resonances hold still: Width of them sample by sample in
// one loop, each tick's level going straight to the next filter's input. Each filter's ticks
// form a chain of dependent steps (from y1 through the estimate to the next y1) that leaves the
// processor idle most of the time when one filter runs a block alone; the filters' chains are
// independent of one another (a filter's input comes off the chain of the one before it), so
// in one loop the processor works on several at once: filter k on sample j while filter k − 1
// is already on sample j + 1. Every tick is the same FilterTickOn, with its exactness check,
// on the same inputs in the same order as the filters run alone, so every output and state is
// the same.
template <int Width>
void RunSeriesOnRegisters(SignalBus& bus, const int* members, int n) {
    BlockPlan& plan = bus.Blocks;
    FilterRegisters r[Width];
    FilterWeights w[Width];
    SignalLevel cutoff[Width], resonance[Width];
    SignalLevel* out[Width];
    for (int s = 0; s < Width; ++s) {
        const BlockIo io = IoAtBlockStart(plan, members[s]);
        r[s] = FilterRegisters(bus.States[members[s]].filter);
        cutoff[s] = FilterCutoff(io.In(1), io.In(2), io.In(3));
        resonance[s] = FilterResonance(io.In(4));
        w[s] = WeighFilter(cutoff[s], resonance[s]);
        out[s] = io.main;
    }
    // The first filter's audio may be its own output, written as the loop goes.
    const SignalLevel* audio = plan.inputBase[members[0]][0];
    // Round j, filter s ticks sample j − s, on the level filter s − 1 made of it the round
    // before (carried[s − 1], read before filter s − 1 overwrites it): the ticks of one round
    // depend on nothing of that round, only on the rounds before.
    SignalLevel carried[Width] = {};
    for (int j = 0; j < n + Width - 1; ++j) {
#pragma GCC unroll 8
        for (int s = Width - 1; s >= 0; --s) {
            const int t = j - s;
            if (t < 0 || t >= n) continue;
            const SignalLevel in = s == 0 ? audio[t] : carried[s > 0 ? s - 1 : 0];
            carried[s] = FilterTickOn(r[s], in, w[s], cutoff[s], resonance[s]);
            out[s][t] = carried[s];
        }
    }
    for (int s = 0; s < Width; ++s) bus.States[members[s]].filter = r[s].Stored();
}

}  // namespace

// The filters run side by side as a wavefront (filter_wavefront.h) where the processor has the
// vector unit for one, as many at a time as one takes, one left over alone; elsewhere in
// passes of up to three on their own registers: more states than that no longer stay in
// registers, and the spills cost more than the overlap gains (eight filters measured: 3 + 3 + 2
// fastest). Where any cut-off or resonance moves, or the first filter is silent over the block
// (the rest may then be too), each runs alone instead, in the same order, as the plan would
// have had it.
void RunFilterChain(SignalBus& bus, const int* members, int length, int n) {
    BlockPlan& plan = bus.Blocks;
    bool steady = true;
    for (int s = 0; s < length && steady; ++s) {
        const BlockIo io = IoAtBlockStart(plan, members[s]);
        for (int k = 1; k < InputsPerModule && steady; ++k)
            steady = SteadyOverBlock(plan, members[s], io, k, n);
    }
    if (!steady || SilentOverBlock(bus, members, 1, n)) {
        for (int s = 0; s < length; ++s) RunFilterAlone(bus, members[s], n);
        return;
    }
    CountPath(DataPath::SeriesFilters);
    if (const int width = WavefrontWidth(); width > 0) {
        for (int s = 0; s < length; s += width) {
            const int pass = std::min(width, length - s);
            if (pass == 1)
                RunFilterAlone(bus, members[s], n);
            else
                RunFiltersAsWavefront(bus, members + s, pass, n);
        }
        return;
    }
    constexpr int Pass = 3;
    for (int s = 0; s < length; s += Pass) {
        switch (std::min(Pass, length - s)) {
            case 1:
                RunSeriesOnRegisters<1>(bus, members + s, n);
                break;
            case 2:
                RunSeriesOnRegisters<2>(bus, members + s, n);
                break;
            default:
                RunSeriesOnRegisters<Pass>(bus, members + s, n);
                break;
        }
    }
}

// The filters on their registers, with the group's size known at compile time for the sizes
// that feedback groups mostly have.
void RunFilterGroup(SignalBus& bus, const int* members, int size, int n) {
    if (SilentOverBlock(bus, members, size, n)) return RunSilent(bus, members, size, n);
    CountPath(DataPath::SoundingFilters);
    if (size == 2) return RunFiltersInRegisters<2>(bus, members, size, n);
    if (size == 3) return RunFiltersInRegisters<3>(bus, members, size, n);
    return RunFiltersInRegisters<0>(bus, members, size, n);
}

}  // namespace corvane

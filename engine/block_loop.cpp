// Grouping modules by feedback, and running a block of samples group by group.
#include "block_loop.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "signal_bus.h"
#include "tick_kinds.h"

namespace corvane {

namespace {

// A tick's reads and writes on the block buffers, at sample j of the block.
struct BlockIo {
    const SignalLevel* in[InputsPerModule];
    SignalLevel* main;
    SignalLevel* sync;
    int j;
    SignalLevel In(int k) const { return in[k][j]; }
    void SetMain(SignalLevel v) const { main[j] = v; }
    void SetSync(SignalLevel v) const { sync[j] = v; }
};

// The same, for a module whose sync output no input reads: only its last value is kept, for
// the output table, which saves a store a sample.
struct BlockIoUnreadSync : BlockIo {
    mutable SignalLevel lastSync = 0;
    void SetSync(SignalLevel v) const { lastSync = v; }
};

BlockIo IoAtBlockStart(BlockPlan& plan, int module) {
    BlockIo io{{}, &plan.outputs[module][0][1], &plan.outputs[module][1][1], 0};
    for (int k = 0; k < InputsPerModule; ++k) io.in[k] = plan.inputBase[module][k];
    return io;
}

// Whether input k holds one level over the block's n samples. An input that reads the
// module's own output is never taken for steady: that row is being written as the block runs.
bool SteadyOverBlock(const BlockPlan& plan, int module, const BlockIo& io, int k, int n) {
    const SignalLevel* row = io.in[k];
    const SignalLevel* constants = &plan.steady[0][0];
    if (row >= constants && row < constants + sizeof plan.steady / sizeof plan.steady[0][0])
        return true;
    const SignalLevel* own = &plan.outputs[module][0][0];
    if (row >= own && row < own + 2 * (BlockLength + 1)) return false;
    // Every level equal to the one before it; memcmp runs on vectors.
    return n < 2 || std::memcmp(row + 1, row, (n - 1) * sizeof row[0]) == 0;
}

// A filter alone whose cut-off and resonance hold still over the block (set levels, a held
// envelope) works out its weights once for the block instead of every sample.
void RunFilterAlone(SignalBus& bus, int module, int n) {
    auto& stored = bus.States[module].filter;
    FilterState state = stored;
    BlockIo io = IoAtBlockStart(bus.Blocks, module);
    bool steady = true;
    for (int k = 1; k < InputsPerModule && steady; ++k)
        steady = SteadyOverBlock(bus.Blocks, module, io, k, n);
    if (steady) {
        FilterRunSteady(state, io.in[0], io.main, n, FilterCutoff(io.In(1), io.In(2), io.In(3)),
                        ClampControl(io.In(4)));
    } else {
        for (io.j = 0; io.j < n; ++io.j) FilterStep(state, io);
    }
    stored = state;
}

// Samples from `from` on, before n, until the first trigger level; none when the envelope's
// own output is its sync input, whose coming samples are not yet written.
int UntilTrigger(const BlockPlan& plan, int module, const BlockIo& io, int from, int n) {
    const SignalLevel* sync = io.in[0];
    const SignalLevel* own = &plan.outputs[module][0][0];
    if (sync >= own && sync < own + 2 * (BlockLength + 1)) return 0;
    if (sync[from] != FullScale && SteadyOverBlock(plan, module, io, 0, n)) return n - from;
    int j = from;
    while (j < n && sync[j] != FullScale) ++j;
    return j - from;
}

// An envelope alone, a stretch at a time: one sample the general way (which may restart it or
// move it on to its next step), then every sample up to the next trigger or the end of the
// step, which does nothing but follow the ramp or hold the last level.
void RunEnvelopeAlone(SignalBus& bus, int module, int n) {
    EnvelopeState& stored = bus.States[module].envelope;
    EnvelopeState s = stored;
    BlockIo io = IoAtBlockStart(bus.Blocks, module);
    SignalLevel* out = io.main;
    int j = 0;
    while (j < n) {
        io.j = j++;
        EnvelopeStep(s, io);
        if (j == n) break;
        int run = UntilTrigger(bus.Blocks, module, io, j, n);
        if (s.step <= s.count) {
            // Samples whose counter still passes the step's end check.
            const std::int32_t room = s.duration[s.step] - s.counter + 1;
            if (room < run) run = room < 0 ? 0 : room;
            const std::int32_t previous = s.level[s.step - 1];
            const std::int32_t difference = s.level[s.step] - previous;
            const std::int32_t rate = s.rate[s.step];
            std::int32_t progress = s.progress;
            for (int k = j; k < j + run; ++k) {
                // progress is never negative, and the unsigned division is the shorter one
                const auto steps = static_cast<std::int32_t>(static_cast<std::uint32_t>(progress) / 10000u);
                out[k] = static_cast<SignalLevel>(previous + (difference * steps) / 24000);
                progress += rate;
            }
            s.progress = progress;
        } else {
            std::fill_n(out + j, run, s.level[s.count]);
        }
        s.counter += run;
        j += run;
    }
    stored = s;
}

// One module alone for n samples. Its state is a local copy meanwhile, so that it stays in
// registers instead of going to memory and back every sample.
template <int Kind>
void RunAlone(SignalBus& bus, int module, int n) {
    using K = Kernel<Kind>;
    auto& stored = *reinterpret_cast<typename K::State*>(&bus.States[module]);
    if constexpr (Kind == static_cast<int>(TickKind::FileDump)) {
        FileDumpRecordWithinRoom(stored, bus.Blocks.inputBase[module][0], n);
    } else if constexpr (Kind == static_cast<int>(TickKind::Filter)) {
        RunFilterAlone(bus, module, n);
    } else if constexpr (Kind == static_cast<int>(TickKind::Envelope)) {
        RunEnvelopeAlone(bus, module, n);
    } else {
        typename K::State state = stored;
        if (bus.Blocks.syncRead[module]) {
            BlockIo io = IoAtBlockStart(bus.Blocks, module);
            for (io.j = 0; io.j < n; ++io.j) K::Step(state, io);
        } else {
            BlockIoUnreadSync io{IoAtBlockStart(bus.Blocks, module)};
            for (io.j = 0; io.j < n; ++io.j) K::Step(state, io);
            if (n > 0) io.sync[n - 1] = io.lastSync;
        }
        stored = state;
    }
}

// One sample of one module of a feedback group.
template <int Kind>
void StepAt(SignalBus& bus, int module, const BlockIo& io) {
    using K = Kernel<Kind>;
    K::Step(*reinterpret_cast<typename K::State*>(&bus.States[module]), io);
}

// Filters feeding each other's cut-off: from one filter's output through the next one's
// cut-off to its output, every sample is one long chain of dependent steps, so each step keeps
// to the shortest path there is: the states in registers (for groups of a size known here),
// and weights from a table where the resonance is a set level.
template <int FixedSize>
void RunFilterGroup(SignalBus& bus, const int* members, int runtimeSize, int n) {
    constexpr bool fixed = FixedSize > 0;
    const int size = fixed ? FixedSize : runtimeSize;
    constexpr int Room = fixed ? FixedSize : MaxModules;
    BlockPlan& plan = bus.Blocks;
    BlockIo io[Room];
    FilterRegisters registers[Room];
    const FilterWeights* weights[Room];
    for (int s = 0; s < size; ++s) {
        io[s] = IoAtBlockStart(plan, members[s]);
        registers[s] = FilterRegisters(bus.States[members[s]].filter);
        const int first = plan.weightTableOf[members[s]];
        weights[s] = first >= 0 ? &plan.weightTables[first] : nullptr;
    }
    for (int t = 0; t < n; ++t) {
#pragma GCC unroll 4
        for (int s = 0; s < size; ++s) {
            const BlockIo& o = io[s];
            const SignalLevel cutoff = FilterCutoff(o.in[1][t], o.in[2][t], o.in[3][t]);
            const SignalLevel resonance = ClampControl(o.in[4][t]);
            const FilterWeights w =
                weights[s] != nullptr ? weights[s][cutoff] : WeighFilter(cutoff, resonance);
            o.main[t] = FilterTickOn(registers[s], o.in[0][t], w, cutoff, resonance);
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
    const SignalLevel cutoff =
        ClampControl(std::int32_t{f.cutoff[0][t]} + f.cutoff[1][t] + f.cutoff[2][t] +
                     (first & f.fromFirst) + (second & f.fromSecond));
    const bool setResonance = f.weights != nullptr;
    const SignalLevel resonance = ClampControl(f.resonance[setResonance ? 0 : t]);
    const FilterWeights weights = setResonance ? f.weights[cutoff] : WeighFilter(cutoff, resonance);
    const SignalLevel out = FilterTickOn(f.registers, f.audio[t], weights, cutoff, resonance);
    f.out[t] = out;
    return out;
}

// Two filters feeding each other's cut-off. Each one's output reaches the other's cut-off
// through a register instead of through memory, which takes a store and a load off the chain
// that every sample of the pair waits for. Only for pairs whose audio and resonance inputs
// come from outside and whose cut-off reads each filter at most once; false for any other.
bool RunFilterPair(SignalBus& bus, const int* members, int n) {
    static constexpr SignalLevel Silence[BlockLength + 1] = {};
    BlockPlan& plan = bus.Blocks;
    auto reads = [&](const SignalLevel* row, int member) {
        const SignalLevel* own = plan.outputs[members[member]][0];
        return row == own || row == own + 1;
    };
    PairMember pair[2];
    for (int s = 0; s < 2; ++s) {
        const BlockIo io = IoAtBlockStart(plan, members[s]);
        if (reads(io.in[0], 0) || reads(io.in[0], 1) || reads(io.in[4], 0) || reads(io.in[4], 1))
            return false;
        PairMember& f = pair[s];
        f.audio = io.in[0];
        f.resonance = io.in[4];
        f.out = io.main;
        f.fromFirst = f.fromSecond = 0;
        for (int k = 1; k <= 3; ++k) {
            const SignalLevel* row = io.in[k];
            for (int member = 0; member < 2; ++member) {
                if (!reads(row, member)) continue;
                std::int32_t& mask = member == 0 ? f.fromFirst : f.fromSecond;
                if (mask != 0) return false;
                mask = -1;
                row = Silence;
            }
            f.cutoff[k - 1] = row;
        }
        const int first = plan.weightTableOf[members[s]];
        f.weights = first >= 0 ? &plan.weightTables[first] : nullptr;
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
    return true;
}

// A feedback group whose members are all of one kind (two filters feeding each other's cut-off,
// say): their steps run sample by sample, inlined, without a call each.
template <int Kind>
void RunGroupOfKind(SignalBus& bus, const int* members, int size, int n) {
    if constexpr (Kind == static_cast<int>(TickKind::Filter)) {
        if (size == 2 && RunFilterPair(bus, members, n)) return;
        if (size == 2) return RunFilterGroup<2>(bus, members, size, n);
        if (size == 3) return RunFilterGroup<3>(bus, members, size, n);
        return RunFilterGroup<0>(bus, members, size, n);
    }
    using K = Kernel<Kind>;
    BlockIo io[MaxModules];
    typename K::State* states[MaxModules];
    for (int s = 0; s < size; ++s) {
        io[s] = IoAtBlockStart(bus.Blocks, members[s]);
        states[s] = reinterpret_cast<typename K::State*>(&bus.States[members[s]]);
    }
    for (int t = 0; t < n; ++t) {
        for (int s = 0; s < size; ++s) {
            io[s].j = t;
            K::Step(*states[s], io[s]);
        }
    }
}

using AloneRunner = void (*)(SignalBus&, int, int);
using SameKindGroupRunner = void (*)(SignalBus&, const int*, int, int);
using GroupStepper = void (*)(SignalBus&, int, const BlockIo&);

template <std::size_t... Kinds>
constexpr auto MakeAloneRunners(std::index_sequence<Kinds...>) {
    return std::array<AloneRunner, sizeof...(Kinds)>{RunAlone<Kinds>...};
}
template <std::size_t... Kinds>
constexpr auto MakeSameKindGroupRunners(std::index_sequence<Kinds...>) {
    return std::array<SameKindGroupRunner, sizeof...(Kinds)>{RunGroupOfKind<Kinds>...};
}
template <std::size_t... Kinds>
constexpr auto MakeGroupSteppers(std::index_sequence<Kinds...>) {
    return std::array<GroupStepper, sizeof...(Kinds)>{StepAt<Kinds>...};
}
constexpr auto AloneRunners = MakeAloneRunners(std::make_index_sequence<TickKindCount>{});
constexpr auto SameKindGroupRunners =
    MakeSameKindGroupRunners(std::make_index_sequence<TickKindCount>{});
constexpr auto GroupSteppers = MakeGroupSteppers(std::make_index_sequence<TickKindCount>{});

}  // namespace

// A weight table for every filter with a set resonance level in a feedback group of filters
// alone (the groups that the filter loops run).
void PlanFilterWeightTables(SignalBus& bus, const ConnectionSpecs& connections) {
    BlockPlan& plan = bus.Blocks;
    constexpr int Levels = FilterCoefficientTables::Levels;
    SignalLevel tableResonance[MaxModules];
    int tables = 0;
    for (int i = 0; i < MaxModules; ++i) plan.weightTableOf[i] = -1;
    for (int g = 0; g < plan.groupCount; ++g) {
        const int first = plan.groupStart[g], end = plan.groupStart[g + 1];
        bool filtersAlone = end - first >= 2;
        for (int p = first; p < end && filtersAlone; ++p)
            filtersAlone = bus.ModuleTable[plan.members[p]].kind == TickKind::Filter;
        if (!filtersAlone) continue;
        for (int p = first; p < end; ++p) {
            const int m = plan.members[p];
            const InputSpec& resonanceInput = connections.input[m][4];
            if (!resonanceInput.isConstant) continue;
            const SignalLevel resonance = ClampControl(resonanceInput.value);
            int table = 0;
            while (table < tables && tableResonance[table] != resonance) ++table;
            if (table == tables) {
                tableResonance[tables++] = resonance;
                for (int level = 0; level < Levels; ++level)
                    plan.weightTables.push_back(WeighFilter(static_cast<SignalLevel>(level), resonance));
            }
            plan.weightTableOf[m] = table * Levels;
        }
    }
}

void PlanBlocks(SignalBus& bus, const ConnectionSpecs& connections) {
    BlockPlan& plan = bus.Blocks;
    plan = BlockPlan{};
    const int count = bus.header.ModuleCount;

    // reaches[a][b]: b reads a, directly or through other modules.
    bool reaches[MaxModules][MaxModules] = {};
    for (int i = 0; i < count; ++i)
        for (const InputSpec& in : connections.input[i])
            if (!in.isConstant && in.sourceModule < count) reaches[in.sourceModule][i] = true;
    for (int via = 0; via < count; ++via)
        for (int a = 0; a < count; ++a)
            for (int b = 0; b < count; ++b)
                if (reaches[a][via] && reaches[via][b]) reaches[a][b] = true;

    // Groups: modules that reach each other. Placed in dependency order by taking, each time,
    // a group that no unplaced module outside it feeds.
    int groupOf[MaxModules];
    for (int i = 0; i < count; ++i) groupOf[i] = -1;
    int placed = 0;
    while (placed < count) {
        for (int i = 0; i < count; ++i) {
            if (groupOf[i] >= 0) continue;
            bool fedFromOutside = false;
            for (int a = 0; a < count && !fedFromOutside; ++a)
                fedFromOutside = groupOf[a] < 0 && reaches[a][i] && !reaches[i][a];
            if (fedFromOutside) continue;
            const int g = plan.groupCount++;
            plan.groupStart[g] = placed;
            for (int m = i; m < count; ++m) {  // ascending, as the members' ticks must run
                if (m == i || (reaches[i][m] && reaches[m][i])) {
                    groupOf[m] = g;
                    plan.members[placed++] = m;
                }
            }
            break;
        }
    }
    plan.groupStart[plan.groupCount] = placed;

    for (int i = 0; i < count; ++i)
        for (const InputSpec& in : connections.input[i])
            if (!in.isConstant && in.sourceModule < count && in.sourceOutput == 1)
                plan.syncRead[in.sourceModule] = true;

    int steadyUsed = 0;
    for (int i = 0; i < count; ++i) {
        if (bus.ModuleTable[i].kind == TickKind::FileDump) plan.fileDumps[plan.fileDumpCount++] = i;
        for (int k = 0; k < InputsPerModule; ++k) {
            const InputSpec& in = connections.input[i][k];
            if (!in.isConstant && in.sourceModule < count) {
                // An earlier module's current sample, or the previous one of any other.
                plan.inputBase[i][k] =
                    &plan.outputs[in.sourceModule][in.sourceOutput][in.sourceModule < i ? 1 : 0];
                continue;
            }
            // Inputs holding the same level share one row, which keeps the rows in cache.
            const SignalLevel value = in.isConstant ? in.value : 0;
            int row = 0;
            while (row < steadyUsed && plan.steady[row][0] != value) ++row;
            if (row == steadyUsed) {
                ++steadyUsed;
                for (int j = 0; j <= BlockLength; ++j) plan.steady[row][j] = value;
            }
            plan.inputBase[i][k] = plan.steady[row];
        }
    }
    PlanFilterWeightTables(bus, connections);
    plan.ready = true;
}

void RunBlocks(SignalBus& bus, std::int32_t first, std::int32_t last) {
    BlockPlan& plan = bus.Blocks;
    const int count = bus.header.ModuleCount;
    std::int32_t j = first;
    while (j < last) {
        std::int32_t n = last - j < BlockLength ? last - j : BlockLength;
        for (int d = 0; d < plan.fileDumpCount; ++d) {
            const std::int32_t room = bus.States[plan.fileDumps[d]].fileDump.file->RoomInSamples();
            if (room < n) n = room;
        }
        if (n == 0) {  // a buffer is full: the next sample writes it out, exactly as ever
            RunSampleLoop(bus, j, j + 1, SampleOrder::OneByOne);
            ++j;
            continue;
        }
        for (int i = 0; i < count; ++i) {
            plan.outputs[i][0][0] = bus.OutputTable[i][0];
            plan.outputs[i][1][0] = bus.OutputTable[i][1];
        }
        for (int g = 0; g < plan.groupCount; ++g) {
            const int* members = plan.members + plan.groupStart[g];
            const int size = plan.groupStart[g + 1] - plan.groupStart[g];
            if (size == 1) {
                AloneRunners[static_cast<int>(bus.ModuleTable[members[0]].kind)](bus, members[0],
                                                                                static_cast<int>(n));
                continue;
            }
            bool oneKind = true;
            for (int s = 1; s < size; ++s)
                oneKind = oneKind && bus.ModuleTable[members[s]].kind == bus.ModuleTable[members[0]].kind;
            if (oneKind) {
                SameKindGroupRunners[static_cast<int>(bus.ModuleTable[members[0]].kind)](
                    bus, members, size, static_cast<int>(n));
                continue;
            }
            BlockIo io[MaxModules];
            GroupStepper steppers[MaxModules];
            for (int s = 0; s < size; ++s) {
                io[s] = IoAtBlockStart(plan, members[s]);
                steppers[s] = GroupSteppers[static_cast<int>(bus.ModuleTable[members[s]].kind)];
            }
            for (int t = 0; t < n; ++t) {
                for (int s = 0; s < size; ++s) {
                    io[s].j = t;
                    steppers[s](bus, members[s], io[s]);
                }
            }
        }
        for (int i = 0; i < count; ++i) {
            bus.OutputTable[i][0] = plan.outputs[i][0][n];
            bus.OutputTable[i][1] = plan.outputs[i][1][n];
        }
        j += n;
    }
}

}  // namespace corvane

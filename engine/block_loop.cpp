// Running a block of samples group by group, each group by the runner made for it.
#include "block_loop.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "block_io.h"
#include "envelope_block.h"
#include "lowpass_filter_block.h"
#include "path_counts.h"
#include "signal_bus.h"
#include "tick_kinds.h"

namespace corvane {

namespace {

// An oscillator's reads and writes over a block in which its pitch inputs hold still: the
// increment they give, worked out once.
template <class Base>
struct HeldPitchIo : Base {
    std::int32_t increment;
    std::int32_t Increment() const { return increment; }
};

// An oscillator of kind Kind for n samples through io, its state a local copy; where its pitch
// inputs hold still over the block (set levels, a held envelope), with the increment worked
// out once for the block.
template <int Kind, class Io>
void RunOscillatorOn(const SignalBus& bus, int module, OscillatorState& state, Io io, int n) {
    using K = Kernel<Kind>;
    auto run = [&](auto& on) {
        for (on.j = 0; on.j < n; ++on.j) K::StepAfterFirst(state, on);
        // The last levels of outputs kept only at the block's end (see IoIntoFileDump and
        // BlockIoUnreadSync), for the next block to start from.
        if (n == 0) return;
        if constexpr (requires { on.lastMain; }) on.main[n - 1] = on.lastMain;
        if constexpr (requires { on.lastSync; }) on.sync[n - 1] = on.lastSync;
    };
    if constexpr (!KindSteady(Kind)) {
        bool held = true;
        for (int k = 0; k < 3 && held; ++k) held = SteadyOverBlock(bus.Blocks, module, io, k, n);
        CountPath(held ? DataPath::HeldPitch : DataPath::MovingPitch);
        if (held) {
            io.j = 0;
            HeldPitchIo<Io> on{io, OscillatorIncrement(io)};
            return run(on);
        }
    }
    run(io);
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
        if (bus.Blocks.syncRead[module])
            RunOscillatorOn<Kind>(bus, module, state, IoAtBlockStart(bus.Blocks, module), n);
        else
            RunOscillatorOn<Kind>(bus, module, state,
                                  BlockIoUnreadSync{IoAtBlockStart(bus.Blocks, module)}, n);
        stored = state;
    }
}

// An oscillator's main output as it is written, recorded in a File dump's buffer too: the same
// bytes FileDumpRecordWithinRoom makes of the row, while the level is still in a register.
// KeepRow: whether the row is kept too, for other inputs that read it; else only its last
// level, which the next block starts from.
template <class Base, bool KeepRow>
struct IoIntoFileDump : Base {
    unsigned char* bytes;
    mutable SignalLevel lastMain = 0;
    void SetMain(SignalLevel v) const {
        if constexpr (KeepRow) this->main[this->j] = v;
        lastMain = v;
        std::memcpy(bytes + 2 * this->j, &LevelSampleBytes[static_cast<std::uint16_t>(v)], 2);
    }
};

// A steady oscillator of a table waveform whose outputs nothing but the File dump reads: the
// phase steps as OscillatorStep steps it, and each sample's bytes come from the phase at once
// (WaveSampleBytes). The samples are taken four phases at a time, each phase four samples
// apart and stepping by four increments, so that no phase waits for another's. The table holds
// two cycles, so that a phase may run past one cycle: it is brought back only after a stretch
// of steps that cannot take it past two, instead of at every step. Four increments stay below
// one cycle (the highest pitch's is 1084890; a test holds the tables to it), so that a stretch
// has a step at least and one subtraction brings a phase back. Only the block's last levels are
// kept (in lastMain and lastSync), for the next block: the last sample's entry is the one
// before the last advance, and that advance wrapped exactly when the phase it left is below the
// increment (a phase is below one cycle, an increment too).
template <int Kind>
void RunSteadyWaveIntoFileDump(OscillatorState& state, unsigned char* bytes, SignalLevel& lastMain,
                               SignalLevel& lastSync, int n) {
    constexpr std::uint32_t PhaseModulus = WaveTableLength * 1000;
    constexpr int Waveform = KindWaveform(Kind);
    constexpr bool Bipolar = KindBipolar(Kind);
    const SampleBytes* sampleOf = WaveSampleBytes[Waveform][Bipolar];
    const auto increment = static_cast<std::uint32_t>(state.increment);
    auto wrap = [](std::uint32_t phase) {
        return phase >= PhaseModulus ? phase - PhaseModulus : phase;
    };
    if (n <= 0) return;
    std::uint32_t p[4] = {static_cast<std::uint32_t>(state.phase)};
    for (int k = 1; k < 4; ++k) p[k] = wrap(p[k - 1] + increment);
    const std::uint32_t increment4 = 4 * increment;
    // From below one cycle, this many steps of four increments stay below two.
    const int stretch = static_cast<int>(PhaseModulus / increment4);
    int j = 0;
    while (j + 4 <= n) {
        const int steps = std::min((n - j) / 4, stretch);
        unsigned char* out = bytes + 2 * j;
        for (int s = 0; s < steps; ++s, out += 8) {
            for (int k = 0; k < 4; ++k) {
                std::memcpy(out + 2 * k, &sampleOf[p[k] / 1000u], 2);
                p[k] += increment4;
            }
        }
        for (std::uint32_t& phase : p) phase = wrap(phase);
        j += 4 * steps;
    }
    std::uint32_t phase = p[0];
    for (; j < n; ++j) {
        std::memcpy(bytes + 2 * j, &sampleOf[phase / 1000u], 2);
        phase = wrap(phase + increment);
    }
    const bool wrapped = phase < increment;
    const std::uint32_t last = wrapped ? phase + PhaseModulus - increment : phase - increment;
    lastMain = OscillatorMainLevel<Bipolar>(WaveTable[Waveform * WaveTableLength + last / 1000u]);
    lastSync = wrapped ? FullScale : 0;
    state.phase = static_cast<std::int32_t>(phase);
}

// An oscillator alone, followed in the plan by a File dump alone that records its main output:
// both for n samples in one loop, as RunAlone runs each, so that the levels need no second pass.
template <int Kind>
void RunOscillatorIntoFileDump(SignalBus& bus, int module, int dump, int n) {
    static_assert(Kind < 2 * SteadyOffset, "oscillator kinds only");
    OscillatorState& stored = bus.States[module].oscillator;
    OscillatorState state = stored;
    unsigned char* bytes = bus.States[dump].fileDump.file->Reserve(n);
    const BlockIo io = IoAtBlockStart(bus.Blocks, module);
    if constexpr (KindSteady(Kind) && KindWaveform(Kind) < WaveTableCount) {
        if (bus.Blocks.mainReaders[module] <= 1 && !bus.Blocks.syncRead[module]) {
            CountPath(DataPath::SteadyWaveDump);
            RunSteadyWaveIntoFileDump<Kind>(state, bytes, io.main[n - 1], io.sync[n - 1], n);
            stored = state;
            return;
        }
    }
    auto run = [&](auto on) { RunOscillatorOn<Kind>(bus, module, state, on, n); };
    const bool syncRead = bus.Blocks.syncRead[module];
    // The File dump's input is one reader of the main output; any other keeps the row.
    if (bus.Blocks.mainReaders[module] > 1) {
        if (syncRead)
            run(IoIntoFileDump<BlockIo, true>{io, bytes});
        else
            run(IoIntoFileDump<BlockIoUnreadSync, true>{{io}, bytes});
    } else {
        if (syncRead)
            run(IoIntoFileDump<BlockIo, false>{io, bytes});
        else
            run(IoIntoFileDump<BlockIoUnreadSync, false>{{io}, bytes});
    }
    stored = state;
}

using IntoFileDumpRunner = void (*)(SignalBus&, int, int, int);
template <std::size_t... Kinds>
constexpr auto MakeIntoFileDumpRunners(std::index_sequence<Kinds...>) {
    return std::array<IntoFileDumpRunner, sizeof...(Kinds)>{RunOscillatorIntoFileDump<Kinds>...};
}
constexpr auto IntoFileDumpRunners =
    MakeIntoFileDumpRunners(std::make_index_sequence<2 * SteadyOffset>{});

// Such an oscillator and its File dump for n samples, with no row: the last levels go straight
// to the output table.
template <int Kind>
void RunSteadyWaveWithoutRows(SignalBus& bus, int module, int dump, int n) {
    if constexpr (SteadyWaveKind(Kind)) {
        CountPath(DataPath::SteadyWavesOnly);
        OscillatorState state = bus.States[module].oscillator;
        RunSteadyWaveIntoFileDump<Kind>(state, bus.States[dump].fileDump.file->Reserve(n),
                                        bus.OutputTable[module][0], bus.OutputTable[module][1], n);
        bus.States[module].oscillator = state;
    }
}

template <std::size_t... Kinds>
constexpr auto MakeWithoutRowsRunners(std::index_sequence<Kinds...>) {
    return std::array<IntoFileDumpRunner, sizeof...(Kinds)>{RunSteadyWaveWithoutRows<Kinds>...};
}
constexpr auto WithoutRowsRunners =
    MakeWithoutRowsRunners(std::make_index_sequence<2 * SteadyOffset>{});

// A member of a mixed feedback group while the group runs a block: a copy of its state, where
// it reads and writes, and the code of its step. An oscillator's pitch inputs are summed as its
// step reads them (see InputSum), and so are a filter's cut-off inputs, but for those that
// read the group's first or second filter, which take that filter's output from where it
// leaves it (see GroupFilterOutputs); a filter whose resonance is a set level takes its weights
// from a table.
struct GroupMember {
    BlockIo io;
    ModuleStateRecord state;
    FilterRegisters filter;
    InputSum sum;  // an oscillator's pitch inputs, a filter's cut-off inputs
    const FilterWeights* weights;
    WeighedLevels weighed;  // … or the weights last worked out
    SignalLevel resonance;  // a set resonance, limited
    SignalLevel* latest;    // where a filter leaves its output for the cut-offs that read it
    const void* step;
};

// The latest outputs of the group's first two filters (the current sample's once they have
// run, the previous one's before), for the cut-offs that read them: one place each, so that
// no row's index stands between an output and the next cut-off, and steps made for whether
// they read each (not a mask), so that a cut-off that reads neither does not wait for them.
struct GroupFilterOutputs {
    SignalLevel first, second, unread;
};

// A member's reads and writes at sample j.
struct GroupMemberIo {
    const GroupMember& m;
    std::ptrdiff_t j;
    SignalLevel In(int k) const { return m.io.in[k][j]; }
    void SetMain(SignalLevel v) const { m.io.main[j] = v; }
    void SetSync(SignalLevel v) const { m.io.sync[j] = v; }
};

// An oscillator's, whose pitch sum has MovingPitch moving inputs and whose sync input is a set
// level below the trigger level unless SyncMoves.
template <int MovingPitch, bool SyncMoves>
struct GroupOscillatorIo : GroupMemberIo {
    std::int32_t PitchSum() const { return m.sum.At<MovingPitch>(j); }
    bool SyncHigh() const { return SyncMoves && m.io.in[4][j] == FullScale; }
};

// A filter's step in a mixed group: the group's first and second filters' outputs reach its
// cut-off from their places where it reads them, its other cut-off inputs through their sum.
template <bool Tabled, bool ReadsFirst, bool ReadsSecond, int MovingCutoff>
[[gnu::always_inline]] inline void StepMixedFilter(GroupMember& m, std::ptrdiff_t t,
                                                   GroupFilterOutputs& outputs) {
    constexpr WeightsFrom From = Tabled ? WeightsFrom::Table : WeightsFrom::Computed;
    const SignalLevel out = StepGroupFilter<EstimateOrder::WeightsLast, From>(
        m.filter, m.io.in[0][t], m.sum.At<MovingCutoff>(t), ReadsFirst ? outputs.first : 0,
        ReadsSecond ? outputs.second : 0, Tabled ? m.resonance : FilterResonance(m.io.in[4][t]),
        m.weights, &m.weighed);
    m.io.main[t] = out;
    *m.latest = out;
}

// The step numbered Step (see DecodeStep), made for what it says.
template <int Step>
[[gnu::always_inline]] inline void StepGroupMember(GroupMember& m, std::ptrdiff_t t,
                                                   GroupFilterOutputs& outputs) {
    constexpr StepMeaning Is = DecodeStep(Step);
    if constexpr (Step >= GroupStepCount) {
        // past the last step: never reached
    } else if constexpr (Is.kind < SteadyOffset) {
        Kernel<Is.kind>::StepAfterFirst(m.state.oscillator,
                                        GroupOscillatorIo<Is.moving, Is.syncMoves>{{m, t}});
    } else if constexpr (Is.kind < 2 * SteadyOffset) {
        Kernel<Is.kind>::StepAfterFirst(m.state.oscillator, GroupMemberIo{m, t});
    } else if constexpr (Is.kind == static_cast<int>(TickKind::Envelope)) {
        EnvelopeStep(m.state.envelope, GroupMemberIo{m, t});
    } else if constexpr (Is.kind == static_cast<int>(TickKind::FileDump)) {
        static_cast<void>(FileDumpStep(m.state.fileDump, GroupMemberIo{m, t}));  // has room
    } else {
        StepMixedFilter<Is.tabled, Is.readsFirst, Is.readsSecond, Is.moving>(m, t, outputs);
    }
}

// Every step number up to 109, for the code written once for each; the ones past the last
// step are never reached.
// clang-format off
#define CORVANE_TEN_STEPS(X, d) \
    X(d##0) X(d##1) X(d##2) X(d##3) X(d##4) X(d##5) X(d##6) X(d##7) X(d##8) X(d##9)
#define CORVANE_FOR_EACH_STEP(X) \
    CORVANE_TEN_STEPS(X, ) CORVANE_TEN_STEPS(X, 1) CORVANE_TEN_STEPS(X, 2) \
    CORVANE_TEN_STEPS(X, 3) CORVANE_TEN_STEPS(X, 4) CORVANE_TEN_STEPS(X, 5) \
    CORVANE_TEN_STEPS(X, 6) CORVANE_TEN_STEPS(X, 7) CORVANE_TEN_STEPS(X, 8) \
    CORVANE_TEN_STEPS(X, 9) CORVANE_TEN_STEPS(X, 10)
// clang-format on
static_assert(GroupStepCount <= 110, "CORVANE_FOR_EACH_STEP lists every step");

// A feedback group of several kinds (oscillators, envelopes and filters feeding each other),
// sample by sample, each member's step inline. The members' kinds are known only at run time,
// and the step for one must be chosen every sample; a shared switch costs a dozen instructions
// a member (the loop, the kind's load, a bounds check, the jump table) where the steps take
// twenty to eighty. With the compilers that allow it, each step instead ends by jumping
// straight to the next member's step, whose address the member holds: three instructions, and
// a jump of its own for each step, which the branch predictor learns. Each step is made for
// what its member reads: how many of its summed inputs move (a set level costs nothing a
// sample) and, for a filter, whether its weights come from a table and where the outputs of the
// filters it reads come from; the plan has chosen each (MixedStep).
void RunMixedGroup(SignalBus& bus, int g, int n) {
    BlockPlan& plan = bus.Blocks;
    const int* members = plan.members + plan.groupStart[g];
    const MixedStep* planned = plan.mixedStep + plan.groupStart[g];
    const int size = plan.groupStart[g + 1] - plan.groupStart[g];
    GroupMember group[MaxModules + 1];
    int step[MaxModules];
    const int(&filters)[2] = plan.mixedFilters[g];
    GroupFilterOutputs outputs{};
    if (filters[0] >= 0) outputs.first = plan.outputs[filters[0]][0][0];
    if (filters[1] >= 0) outputs.second = plan.outputs[filters[1]][0][0];
    for (int s = 0; s < size; ++s) {
        const int m = members[s];
        group[s].io = IoAtBlockStart(plan, m);
        group[s].state = bus.States[m];
        group[s].filter = FilterRegisters(bus.States[m].filter);
        group[s].weights = GroupFilterWeights(bus, m);
        group[s].weighed = WeighedLevels{};
        group[s].sum = planned[s].sum;
        group[s].resonance = planned[s].resonance;
        group[s].latest = planned[s].place == FilterOutputPlace::First    ? &outputs.first
                          : planned[s].place == FilterOutputPlace::Second ? &outputs.second
                                                                          : &outputs.unread;
        step[s] = planned[s].step;
    }
    // Compilers without labels as values take the switch below; CORVANE_PORTABLE_DISPATCH
    // picks it anywhere, to try it.
#if defined(__GNUC__) && !defined(CORVANE_PORTABLE_DISPATCH)
#define CORVANE_STEP_LABEL(K) &&step##K,
    static const void* const steps[] = {CORVANE_FOR_EACH_STEP(CORVANE_STEP_LABEL)};
#undef CORVANE_STEP_LABEL
    for (int s = 0; s < size; ++s) group[s].step = steps[step[s]];
    group[size].step = &&sampleDone;
    GroupMember* m = group;
    std::ptrdiff_t t = 0;
    if (n > 0) goto * m->step;
    goto blockDone;
#define CORVANE_STEP(K)                     \
    step##K : {                             \
        StepGroupMember<K>(*m, t, outputs); \
        ++m;                                \
        goto * m->step;                     \
    }
    CORVANE_FOR_EACH_STEP(CORVANE_STEP)
#undef CORVANE_STEP
sampleDone:
    if (++t < n) {
        m = group;
        goto * m->step;
    }
blockDone:
#else
#define CORVANE_STEP(K)                           \
    case K:                                       \
        StepGroupMember<K>(group[s], t, outputs); \
        break;
    for (std::ptrdiff_t t = 0; t < n; ++t) {
        for (int s = 0; s < size; ++s) {
            switch (step[s]) { CORVANE_FOR_EACH_STEP(CORVANE_STEP) }
        }
    }
#undef CORVANE_STEP
#endif
    for (int s = 0; s < size; ++s) {
        bus.States[members[s]] = group[s].state;
        if (bus.ModuleTable[members[s]].kind == TickKind::Filter)
            bus.States[members[s]].filter = group[s].filter.Stored();
    }
}

#undef CORVANE_FOR_EACH_STEP
#undef CORVANE_TEN_STEPS

// A feedback group whose members are all of one kind (two filters feeding each other's cut-off,
// say): their steps run sample by sample, inlined, without a call each.
template <int Kind>
void RunGroupOfKind(SignalBus& bus, const int* members, int size, int n) {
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
            K::StepAfterFirst(*states[s], io[s]);
        }
    }
}

using AloneRunner = void (*)(SignalBus&, int, int);
using SameKindGroupRunner = void (*)(SignalBus&, const int*, int, int);

template <std::size_t... Kinds>
constexpr auto MakeAloneRunners(std::index_sequence<Kinds...>) {
    return std::array<AloneRunner, sizeof...(Kinds)>{RunAlone<Kinds>...};
}
template <std::size_t... Kinds>
constexpr auto MakeSameKindGroupRunners(std::index_sequence<Kinds...>) {
    return std::array<SameKindGroupRunner, sizeof...(Kinds)>{RunGroupOfKind<Kinds>...};
}
constexpr auto AloneRunners = MakeAloneRunners(std::make_index_sequence<TickKindCount>{});
constexpr auto SameKindGroupRunners =
    MakeSameKindGroupRunners(std::make_index_sequence<TickKindCount>{});

// Whether an oscillator is still to run its first tick, which the block runners leave out.
bool FirstTickToRun(const SignalBus& bus) {
    for (int i = 0; i < bus.header.ModuleCount; ++i) {
        if (static_cast<int>(bus.ModuleTable[i].kind) < 2 * SteadyOffset &&
            bus.States[i].oscillator.first == 1)
            return true;
    }
    return false;
}

}  // namespace

bool RunBlocks(SignalBus& bus, std::int32_t first, std::int32_t last) {
    BlockPlan& plan = bus.Blocks;
    const int count = bus.header.ModuleCount;
    std::int32_t j = first;
    if (j < last && FirstTickToRun(bus)) {
        if (!RunSampleLoop(bus, j, j + 1, SampleOrder::OneByOne)) return false;
        ++j;
    }
    // Where no row is read, a block is not held to the rows' length: it goes to the end of the
    // stretch or of a file's room, whichever comes first.
    const bool withoutRows = !plan.keepsRows;
    while (j < last) {
        std::int32_t n = last - j < BlockLength || withoutRows ? last - j : BlockLength;
        for (int d = 0; d < plan.fileDumpCount; ++d) {
            const std::int32_t room = bus.States[plan.fileDumps[d]].fileDump.file->RoomInSamples();
            if (room < n) n = room;
        }
        if (n == 0) {  // a buffer is full: the next sample writes it out, exactly as ever
            if (!RunSampleLoop(bus, j, j + 1, SampleOrder::OneByOne)) return false;
            ++j;
            continue;
        }
        if (withoutRows) {
            for (int g = 0; g < plan.groupCount; ++g) {
                if (plan.runner[g] == GroupRunner::RunBefore) continue;
                const int m = plan.members[plan.groupStart[g]];
                WithoutRowsRunners[static_cast<int>(bus.ModuleTable[m].kind)](
                    bus, m, plan.members[plan.groupStart[g + 1]], static_cast<int>(n));
            }
            j += n;
            continue;
        }
        for (int i = 0; i < count; ++i) {
            plan.outputs[i][0][0] = bus.OutputTable[i][0];
            plan.outputs[i][1][0] = bus.OutputTable[i][1];
        }
        for (int g = 0; g < plan.groupCount; ++g) {
            const int* members = plan.members + plan.groupStart[g];
            const int size = plan.groupStart[g + 1] - plan.groupStart[g];
            const int kind = static_cast<int>(bus.ModuleTable[members[0]].kind);
            const int samples = static_cast<int>(n);
            switch (plan.runner[g]) {
                case GroupRunner::Alone:
                    AloneRunners[kind](bus, members[0], samples);
                    break;
                case GroupRunner::OscillatorIntoFileDump:
                    IntoFileDumpRunners[kind](bus, members[0], plan.members[plan.groupStart[g + 1]],
                                              samples);
                    break;
                case GroupRunner::RunBefore:
                    break;
                case GroupRunner::SameKind:
                    SameKindGroupRunners[kind](bus, members, size, samples);
                    break;
                case GroupRunner::FilterPair:
                    RunFilterPair(bus, members, samples);
                    break;
                case GroupRunner::Filters:
                    RunFilterGroup(bus, members, size, samples);
                    break;
                case GroupRunner::Mixed:
                    RunMixedGroup(bus, g, samples);
                    break;
                case GroupRunner::FilterChain:
                    RunFilterChain(bus, members, plan.chainLength[g], samples);
                    break;
            }
        }
        for (int i = 0; i < count; ++i) {
            bus.OutputTable[i][0] = plan.outputs[i][0][n];
            bus.OutputTable[i][1] = plan.outputs[i][1][n];
        }
        j += n;
    }
    return true;
}

}  // namespace corvane

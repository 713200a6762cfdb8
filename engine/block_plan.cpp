// Grouping modules by feedback, and laying out the rows each input reads over a block.
#include "block_plan.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>
#include <utility>

#include "block_io.h"
#include "signal_bus.h"

namespace corvane {

namespace {

// A weight table for every filter with a set resonance level in a feedback group, whose
// cut-off may move every sample.
void PlanFilterWeightTables(SignalBus& bus, const ConnectionSpecs& connections) {
    BlockPlan& plan = bus.Blocks;
    constexpr int Levels = FilterCoefficientTables::Levels;
    SignalLevel tableResonance[MaxModules];
    int tables = 0;
    for (int i = 0; i < MaxModules; ++i) plan.weightTableOf[i] = -1;
    for (int g = 0; g < plan.groupCount; ++g) {
        const int first = plan.groupStart[g], end = plan.groupStart[g + 1];
        if (end - first < 2) continue;
        for (int p = first; p < end; ++p) {
            const int m = plan.members[p];
            if (bus.ModuleTable[m].kind != TickKind::Filter) continue;
            const InputSpec& resonanceInput = connections.input[m][4];
            if (!resonanceInput.isConstant) continue;
            const SignalLevel resonance = FilterResonance(resonanceInput.value);
            int table = 0;
            while (table < tables && tableResonance[table] != resonance) ++table;
            if (table == tables) tableResonance[tables++] = resonance;
            plan.weightTableOf[m] = table * Levels;
        }
    }
    // A table is a function of its resonance alone: the same resonances, the same tables.
    bool same = tables == plan.weightTableCount;
    for (int t = 0; t < tables && same; ++t)
        same = tableResonance[t] == plan.weightTableResonance[t];
    if (same) return;
    plan.weightTables.clear();
    for (int t = 0; t < tables; ++t) {
        plan.weightTableResonance[t] = tableResonance[t];
        for (int level = 0; level < Levels; ++level)
            plan.weightTables.push_back(
                WeighFilter(static_cast<SignalLevel>(level), tableResonance[t]));
    }
    plan.weightTableCount = tables;
}

// The plan made anew in place, its weight tables kept with their storage for the next ones:
// the plan is too large for a temporary on the stack, and an audio thread may make it again.
void ClearPlan(BlockPlan& plan) {
    std::vector<FilterWeights> tables = std::move(plan.weightTables);
    const int tableCount = plan.weightTableCount;
    SignalLevel resonances[MaxModules];
    std::copy(std::begin(plan.weightTableResonance), std::end(plan.weightTableResonance),
              resonances);
    plan.~BlockPlan();
    ::new (static_cast<void*>(&plan)) BlockPlan;  // every member as it is initialised
    plan.weightTables = std::move(tables);
    plan.weightTableCount = tableCount;
    std::copy(std::begin(resonances), std::end(resonances), plan.weightTableResonance);
}

// reaches[a][b]: b reads a, directly or through other modules.
using Reach = bool[MaxModules][MaxModules];

void FindReaches(const ConnectionSpecs& connections, int count, Reach& reaches) {
    for (int i = 0; i < count; ++i)
        for (const InputSpec& in : connections.input[i])
            if (!in.isConstant && in.sourceModule < count) reaches[in.sourceModule][i] = true;
    for (int via = 0; via < count; ++via)
        for (int a = 0; a < count; ++a)
            for (int b = 0; b < count; ++b)
                if (reaches[a][via] && reaches[via][b]) reaches[a][b] = true;
}

// Groups: modules that reach each other. Placed in dependency order by taking, each time, a
// group that no unplaced module outside it feeds.
void GroupByFeedback(BlockPlan& plan, const Reach& reaches, int count) {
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
}

// Which outputs are read, and by how many inputs.
void CountReaders(BlockPlan& plan, const ConnectionSpecs& connections, int count) {
    for (int i = 0; i < count; ++i) {
        for (const InputSpec& in : connections.input[i]) {
            if (in.isConstant || in.sourceModule >= count) continue;
            if (in.sourceOutput == 1) plan.syncRead[in.sourceModule] = true;
            if (in.sourceOutput == 0) ++plan.mainReaders[in.sourceModule];
        }
    }
}

// Where each input finds its levels over a block, and the File dumps.
void LayOutInputs(SignalBus& bus, const ConnectionSpecs& connections) {
    BlockPlan& plan = bus.Blocks;
    const int count = bus.header.ModuleCount;
    int steadyUsed = 0;
    for (int i = 0; i < count; ++i) {
        if (bus.ModuleTable[i].kind == TickKind::FileDump) plan.fileDumps[plan.fileDumpCount++] = i;
        for (int k = 0; k < InputsPerModule; ++k) {
            const InputSpec& in = connections.input[i][k];
            if (!in.isConstant && in.sourceModule < count) {
                const InputOrigin origin = in.sourceModule < i    ? InputOrigin::EarlierModule
                                           : in.sourceModule == i ? InputOrigin::OwnOutput
                                                                  : InputOrigin::LaterModule;
                plan.inputSource[i][k] = {origin, static_cast<std::int8_t>(in.sourceModule),
                                          static_cast<std::int8_t>(in.sourceOutput)};
                // An earlier module's current sample, or the previous one of any other.
                plan.inputBase[i][k] = &plan.outputs[in.sourceModule][in.sourceOutput]
                                                    [origin == InputOrigin::EarlierModule ? 1 : 0];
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
}

int KindOf(const SignalBus& bus, int module) {
    return static_cast<int>(bus.ModuleTable[module].kind);
}
bool IsOscillator(int kind) {
    return kind < 2 * SteadyOffset;
}

// Whether group g is an oscillator alone whose main output the next group, a File dump alone,
// records.
bool OscillatorIntoFileDump(const SignalBus& bus, int g) {
    const BlockPlan& plan = bus.Blocks;
    if (g + 1 >= plan.groupCount || plan.groupStart[g + 1] - plan.groupStart[g] != 1 ||
        plan.groupStart[g + 2] - plan.groupStart[g + 1] != 1)
        return false;
    const int oscillator = plan.members[plan.groupStart[g]];
    const int dump = plan.members[plan.groupStart[g + 1]];
    return IsOscillator(KindOf(bus, oscillator)) &&
           bus.ModuleTable[dump].kind == TickKind::FileDump &&
           plan.inputSource[dump][0].origin == InputOrigin::EarlierModule &&
           plan.inputSource[dump][0].Reads(oscillator, 0);
}

// How many lone filters from group g on the series runner can take in one loop: each after the
// first hears the one before it on its audio input, and no cut-off or resonance input reads any
// of them, so that each of those is a finished row when the chain starts and the runner can
// tell beforehand whether it holds still. Below two, no chain.
int FilterChainLength(const SignalBus& bus, int g) {
    const BlockPlan& plan = bus.Blocks;
    int length = 0;
    for (int h = g; h < plan.groupCount && plan.groupStart[h + 1] - plan.groupStart[h] == 1; ++h) {
        const int m = plan.members[plan.groupStart[h]];
        if (bus.ModuleTable[m].kind != TickKind::Filter) break;
        if (length > 0 && !(plan.inputSource[m][0].origin == InputOrigin::EarlierModule &&
                            plan.inputSource[m][0].Reads(plan.members[plan.groupStart[h - 1]], 0)))
            break;
        bool readsChain = false;
        for (int k = 1; k < InputsPerModule; ++k)
            for (int c = g; c <= h; ++c)
                readsChain =
                    readsChain || plan.inputSource[m][k].Reads(plan.members[plan.groupStart[c]], 0);
        if (readsChain) break;
        ++length;
    }
    return length;
}

// Whether two filters feeding each other fit the pair's runner: their audio and resonance
// inputs come from outside the pair, and each cut-off reads each filter at most once.
bool FilterPairFits(const BlockPlan& plan, const int* members) {
    for (int s = 0; s < 2; ++s) {
        auto reads = [&](int k, int member) {
            return plan.inputSource[members[s]][k].Reads(members[member], 0);
        };
        if (reads(0, 0) || reads(0, 1) || reads(4, 0) || reads(4, 1)) return false;
        for (int member = 0; member < 2; ++member) {
            int readings = 0;
            for (int k = 1; k <= 3; ++k) readings += reads(k, member) ? 1 : 0;
            if (readings > 1) return false;
        }
    }
    return true;
}

// The step of a member of a mixed group and what it reads. `filters` are the group's first two
// filters (−1 for none).
MixedStep PlanMixedStep(const SignalBus& bus, int module, const int (&filters)[2]) {
    const BlockPlan& plan = bus.Blocks;
    const int kind = KindOf(bus, module);
    MixedStep step;
    if (kind < SteadyOffset) {
        step.sum = SumOfInputs(plan, module, 0, 3, [](int) { return false; });
        const bool syncSet = plan.inputSource[module][4].origin == InputOrigin::Constant &&
                             plan.inputBase[module][4][0] != FullScale;
        step.step = OscillatorStepNumber(kind, step.sum.moving, !syncSet);
        return step;
    }
    if (IsOscillator(kind)) {
        step.step = SteadyOscillatorStepNumber(kind);
        return step;
    }
    if (kind == static_cast<int>(TickKind::Envelope)) {
        step.step = EnvelopeStepNumber;
        return step;
    }
    if (kind == static_cast<int>(TickKind::FileDump)) {
        step.step = FileDumpStepNumber;
        return step;
    }
    // Each of the first two filters' outputs reaches this cut-off through its place once; any
    // other input of the sum, a second reading of one of them included, through its row.
    bool reads[2] = {false, false};
    step.sum = SumOfInputs(plan, module, 1, 3, [&](int k) {
        for (int f = 0; f < 2; ++f) {
            if (filters[f] < 0 || reads[f] || !plan.inputSource[module][k].Reads(filters[f], 0))
                continue;
            reads[f] = true;
            return true;
        }
        return false;
    });
    step.place = module == filters[0]   ? FilterOutputPlace::First
                 : module == filters[1] ? FilterOutputPlace::Second
                                        : FilterOutputPlace::Unread;
    const bool tabled = plan.weightTableOf[module] >= 0;
    if (tabled) step.resonance = FilterResonance(plan.inputBase[module][4][0]);
    step.step = FilterStepNumber(tabled, reads[0], reads[1], step.sum.moving);
    return step;
}

// Whether every group of the plan is a steady table oscillator that only the File dump after it
// reads: then no row is read by anything (see BlockPlan::keepsRows).
bool OnlySteadyWavesIntoFileDumps(const SignalBus& bus) {
    const BlockPlan& plan = bus.Blocks;
    for (int g = 0; g < plan.groupCount; ++g) {
        if (plan.runner[g] == GroupRunner::RunBefore) continue;  // the group before runs it
        const int m = plan.members[plan.groupStart[g]];
        if (plan.runner[g] != GroupRunner::OscillatorIntoFileDump ||
            !SteadyWaveKind(static_cast<int>(bus.ModuleTable[m].kind)) || plan.mainReaders[m] > 1 ||
            plan.syncRead[m])
            return false;
    }
    return true;
}

// Each group's runner, and a mixed group's steps.
void PlanGroupRunners(SignalBus& bus) {
    BlockPlan& plan = bus.Blocks;
    for (int g = 0; g < plan.groupCount; ++g) {
        const int first = plan.groupStart[g], size = plan.groupStart[g + 1] - first;
        const int* members = plan.members + first;
        if (size == 1) {
            plan.runner[g] = GroupRunner::Alone;
            if (const int length = FilterChainLength(bus, g); length >= 2) {
                plan.runner[g] = GroupRunner::FilterChain;
                plan.chainLength[g] = length;
                for (int c = 1; c < length; ++c) plan.runner[++g] = GroupRunner::RunBefore;
                continue;
            }
            if (OscillatorIntoFileDump(bus, g)) {
                plan.runner[g] = GroupRunner::OscillatorIntoFileDump;
                plan.runner[++g] = GroupRunner::RunBefore;
            }
            continue;
        }
        bool oneKind = true;
        for (int s = 1; s < size; ++s)
            oneKind = oneKind && KindOf(bus, members[s]) == KindOf(bus, members[0]);
        if (oneKind && bus.ModuleTable[members[0]].kind == TickKind::Filter) {
            plan.runner[g] = size == 2 && FilterPairFits(plan, members) ? GroupRunner::FilterPair
                                                                        : GroupRunner::Filters;
            continue;
        }
        if (oneKind) {
            plan.runner[g] = GroupRunner::SameKind;
            continue;
        }
        plan.runner[g] = GroupRunner::Mixed;
        int(&filters)[2] = plan.mixedFilters[g];
        filters[0] = filters[1] = -1;
        for (int s = 0, found = 0; s < size && found < 2; ++s)
            if (bus.ModuleTable[members[s]].kind == TickKind::Filter) filters[found++] = members[s];
        for (int s = 0; s < size; ++s)
            plan.mixedStep[first + s] = PlanMixedStep(bus, members[s], filters);
    }
}

const char* const KindNames[TickKindCount] = {
    "sawtooth unipolar",
    "sawtooth bipolar",
    "sine unipolar",
    "sine bipolar",
    "triangle unipolar",
    "triangle bipolar",
    "pulse unipolar",
    "pulse bipolar",
    "steady sawtooth unipolar",
    "steady sawtooth bipolar",
    "steady sine unipolar",
    "steady sine bipolar",
    "steady triangle unipolar",
    "steady triangle bipolar",
    "steady pulse unipolar",
    "steady pulse bipolar",
    "filter",
    "envelope",
    "File dump",
};

std::string StepInWords(const MixedStep& step) {
    const StepMeaning m = DecodeStep(step.step);
    char text[160];
    if (m.kind < SteadyOffset)
        std::snprintf(text, sizeof text, "%d moving pitch input%s, sync %s", m.moving,
                      m.moving == 1 ? "" : "s", m.syncMoves ? "moves" : "set low");
    else if (m.kind == static_cast<int>(TickKind::Filter))
        std::snprintf(text, sizeof text, "weights %s, %s%s%d other moving cut-off input%s",
                      m.tabled ? "from its table" : "worked out",
                      m.readsFirst ? "reads the first filter, " : "",
                      m.readsSecond ? "reads the second filter, " : "", m.moving,
                      m.moving == 1 ? "" : "s");
    else
        text[0] = '\0';
    return text;
}

}  // namespace

std::string DescribePlan(const SignalBus& bus) {
    const BlockPlan& plan = bus.Blocks;
    static const char* const RunnerNames[] = {
        "alone",
        "oscillator into File dump",
        "run by the group before",
        "same kind",
        "filter pair",
        "filters on registers",
        "mixed",
        "filters in series",
    };
    std::string text;
    for (int g = 0; g < plan.groupCount; ++g) {
        text += "group " + std::to_string(g) + ": " +
                RunnerNames[static_cast<int>(plan.runner[g])] + "\n";
        for (int p = plan.groupStart[g]; p < plan.groupStart[g + 1]; ++p) {
            const int m = plan.members[p];
            text += "  module " + std::to_string(m) + ", " + KindNames[KindOf(bus, m)];
            if (plan.runner[g] == GroupRunner::Mixed) {
                const std::string step = StepInWords(plan.mixedStep[p]);
                text += ": step " + std::to_string(plan.mixedStep[p].step);
                if (!step.empty()) text += " (" + step + ")";
            }
            text += "\n";
        }
    }
    return text;
}

void PlanBlocks(SignalBus& bus, const ConnectionSpecs& connections) {
    BlockPlan& plan = bus.Blocks;
    ClearPlan(plan);
    const int count = bus.header.ModuleCount;
    Reach reaches = {};
    FindReaches(connections, count, reaches);
    GroupByFeedback(plan, reaches, count);
    CountReaders(plan, connections, count);
    LayOutInputs(bus, connections);
    PlanFilterWeightTables(bus, connections);
    PlanGroupRunners(bus);
    plan.keepsRows = !OnlySteadyWavesIntoFileDumps(bus);
    plan.ready = true;
}

}  // namespace corvane

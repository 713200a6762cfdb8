// Grouping modules by feedback, and laying out the rows each input reads over a block.
#include "block_plan.h"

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
            if (table == tables) {
                tableResonance[tables++] = resonance;
                for (int level = 0; level < Levels; ++level)
                    plan.weightTables.push_back(
                        WeighFilter(static_cast<SignalLevel>(level), resonance));
            }
            plan.weightTableOf[m] = table * Levels;
        }
    }
}
}  // namespace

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

    for (int i = 0; i < count; ++i) {
        for (const InputSpec& in : connections.input[i]) {
            if (in.isConstant || in.sourceModule >= count) continue;
            if (in.sourceOutput == 1) plan.syncRead[in.sourceModule] = true;
            if (in.sourceOutput == 0) ++plan.mainReaders[in.sourceModule];
        }
    }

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
    PlanFilterWeightTables(bus, connections);
    plan.ready = true;
}

}  // namespace corvane

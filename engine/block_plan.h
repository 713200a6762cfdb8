// The plan of the block-wise sample loop: which modules run together, in what order, and where
// each input finds its levels over a block.
//
// Sample by sample, module i reads the current sample of every earlier module and the
// previous sample of itself and every later one. Those reads are the only order that matters,
// so modules that are not in a feedback loop with each other can each run a whole block in one
// tight loop (in dependency order), and the members of a loop run sample by sample among
// themselves. Every output is kept for the whole block, plus the last value of the block
// before, so each read finds exactly the value it would have found.
#pragma once

#include <cstdint>
#include <vector>

#include "description_reader.h"
#include "filter_arithmetic.h"
#include "signal_level.h"

namespace corvane {

struct SignalBus;

inline constexpr int BlockLength = 256;

// Where an input takes its levels from, and so which of them it reads at a sample.
enum class InputOrigin : std::uint8_t {
    Constant,       // a set level, or an output slot no module writes (always 0)
    EarlierModule,  // an output of a module that ticks before: this sample's value
    LaterModule,    // an output of a module that ticks after: the previous sample's value
    OwnOutput,      // the module's own output: its previous value, being written as it runs
};

struct InputSource {
    InputOrigin origin = InputOrigin::Constant;
    std::int8_t module = 0;  // the module read, unless the origin is a constant
    std::int8_t output = 0;  // 0 main, 1 sync

    bool Reads(int sourceModule, int sourceOutput) const {
        return origin != InputOrigin::Constant && module == sourceModule && output == sourceOutput;
    }
};

struct BlockPlan {
    bool ready = false;
    int groupCount = 0;
    int groupStart[MaxModules + 1] = {};  // members of group g: members[groupStart[g] …]
    int members[MaxModules] = {};
    int fileDumps[MaxModules] = {};
    bool syncRead[MaxModules] = {};    // whether any input reads the module's sync output
    int mainReaders[MaxModules] = {};  // how many inputs read the module's main output
    int fileDumpCount = 0;

    // Every output over one block; entry 0 holds the last value of the block before.
    SignalLevel outputs[MaxModules][2][BlockLength + 1] = {};
    // Inputs that do not move: constants, and outputs that are never written (always 0).
    SignalLevel steady[MaxModules * InputsPerModule][BlockLength + 1] = {};
    // Where each input's value for sample 0 of a block is; sample j is j entries on.
    const SignalLevel* inputBase[MaxModules][InputsPerModule] = {};
    InputSource inputSource[MaxModules][InputsPerModule] = {};

    // The weights by cut-off level for the filters of feedback groups whose resonance is a set
    // level: their cut-off moves every sample, on the path from one filter's output to the
    // next one's, and a look-up is the shortest way there to the weights. Filters of equal
    // resonance share a table of FilterCoefficientTables::Levels entries.
    std::vector<FilterWeights> weightTables;
    int weightTableOf[MaxModules] = {};  // where a filter's table starts, or −1 for none
};

// Groups the modules and lays out where each input reads from.
void PlanBlocks(SignalBus& bus, const ConnectionSpecs& connections);

}  // namespace corvane

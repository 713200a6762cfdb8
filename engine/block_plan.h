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

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "description_reader.h"
#include "filter_arithmetic.h"
#include "signal_level.h"
#include "tick_kinds.h"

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

// A sum of up to three of a module's inputs as a step of a feedback group reads it: the set
// levels added up once for the run, the moving inputs' rows first.
struct InputSum {
    const SignalLevel* rows[3];
    int moving;  // rows in use
    std::int32_t constant;

    // The sum at sample j, Moving being `moving`.
    template <int Moving>
    [[gnu::always_inline]] std::int32_t At(std::ptrdiff_t j) const {
        std::int32_t sum = constant;
        for (int k = 0; k < Moving; ++k) sum += rows[k][j];
        return sum;
    }
};

// How a group's samples are run, chosen once for the run from its members' kinds and wiring.
// What only the levels can tell (silence, inputs that hold still over a block) each runner
// finds out for itself, block by block.
enum class GroupRunner : std::uint8_t {
    Alone,                   // one module, by its kind's runner
    OscillatorIntoFileDump,  // an oscillator alone, and the File dump alone after it that
                             // records its main output, in one loop
    RunBefore,               // that File dump: run by the group before
    SameKind,                // oscillators, envelopes or File dumps of one kind, ticks inlined
    FilterPair,              // two filters feeding each other's cut-off through registers
    Filters,                 // filters feeding one another, on their registers
    Mixed,                   // several kinds, sample by sample, each member's step its own
    FilterChain,             // filters alone, each after the first hearing the one before it,
                             // in one loop (the groups after the first: RunBefore)
};

// The steps of a mixed group's members, numbered: an oscillator of each moving kind by its
// moving pitch inputs and whether its sync moves; each steady kind; the envelope; the File
// dump; a filter by whether its weights come from a table, whether its cut-off reads the
// group's first and second filters, and its other moving cut-off inputs. The runner decodes
// them the same way (StepGroupMember), each number one step made at compile time; the numbers
// are dense, so that one table of the steps' addresses holds them all.
inline constexpr int SteadyOscillatorStepsFrom = SteadyOffset * 4 * 2;
inline constexpr int EnvelopeStepNumber = SteadyOscillatorStepsFrom + SteadyOffset;
inline constexpr int FileDumpStepNumber = EnvelopeStepNumber + 1;
inline constexpr int FilterStepsFrom = FileDumpStepNumber + 1;
inline constexpr int GroupStepCount = FilterStepsFrom + 2 * 4 * 4;

constexpr int OscillatorStepNumber(int kind, int movingPitch, bool syncMoves) {
    return kind * 8 + movingPitch * 2 + (syncMoves ? 1 : 0);
}
constexpr int SteadyOscillatorStepNumber(int kind) {
    return SteadyOscillatorStepsFrom + kind - SteadyOffset;
}
constexpr int FilterStepNumber(bool tabled, bool readsFirst, bool readsSecond, int moving) {
    return FilterStepsFrom + (tabled ? 16 : 0) + (readsFirst ? 8 : 0) + (readsSecond ? 4 : 0) +
           moving;
}

// What a step number says, as the runner reads it back.
struct StepMeaning {
    int kind;  // the tick kind (TickKind)
    int moving;
    bool syncMoves, tabled, readsFirst, readsSecond;
};
constexpr StepMeaning DecodeStep(int step) {
    if (step < SteadyOscillatorStepsFrom)
        return {step / 8, (step / 2) % 4, step % 2 == 1, false, false, false};
    if (step < EnvelopeStepNumber)
        return {step - SteadyOscillatorStepsFrom + SteadyOffset, 0, false, false, false, false};
    if (step == EnvelopeStepNumber)
        return {static_cast<int>(TickKind::Envelope), 0, false, false, false, false};
    if (step == FileDumpStepNumber)
        return {static_cast<int>(TickKind::FileDump), 0, false, false, false, false};
    const int f = step - FilterStepsFrom;
    return {static_cast<int>(TickKind::Filter),
            f % 4,
            false,
            f / 16 == 1,
            f / 8 % 2 == 1,
            f / 4 % 2 == 1};
}

// Why the plan and the runner agree on every step: each field has a range of its own (an
// oscillator's moving pitch inputs 0 … 3, a filter's other moving cut-off inputs 0 … 3, the
// flags 0 or 1) and a place value that is the product of the ranges below it, so the number is
// a mixed-radix numeral and each decoding takes its digit back; the kinds' blocks follow one
// another without gap or overlap. This walks every step the plan can make, and every number.
constexpr bool GroupStepsRoundTrip() {
    int made = 0;
    for (int kind = 0; kind < SteadyOffset; ++kind) {
        for (int moving = 0; moving <= 3; ++moving) {
            for (const bool sync : {false, true}) {
                const StepMeaning m = DecodeStep(OscillatorStepNumber(kind, moving, sync));
                if (m.kind != kind || m.moving != moving || m.syncMoves != sync) return false;
                ++made;
            }
        }
        const int steady = kind + SteadyOffset;
        if (DecodeStep(SteadyOscillatorStepNumber(steady)).kind != steady) return false;
        ++made;
    }
    for (const bool tabled : {false, true}) {
        for (const bool first : {false, true}) {
            for (const bool second : {false, true}) {
                for (int moving = 0; moving <= 3; ++moving) {
                    const StepMeaning m =
                        DecodeStep(FilterStepNumber(tabled, first, second, moving));
                    if (m.kind != static_cast<int>(TickKind::Filter) || m.tabled != tabled ||
                        m.readsFirst != first || m.readsSecond != second || m.moving != moving)
                        return false;
                    ++made;
                }
            }
        }
    }
    made += 2;  // the envelope's and the File dump's
    return made == GroupStepCount &&
           DecodeStep(EnvelopeStepNumber).kind == static_cast<int>(TickKind::Envelope) &&
           DecodeStep(FileDumpStepNumber).kind == static_cast<int>(TickKind::FileDump);
}
static_assert(GroupStepsRoundTrip());

// Where a filter of a mixed group leaves its output for the cut-offs that read it: the group's
// first and second filters each have a place of their own, any other filter's goes unread.
enum class FilterOutputPlace : std::uint8_t { First, Second, Unread };

// A member of a mixed group: its step and what the step reads, fixed for the run.
struct MixedStep {
    int step = 0;
    InputSum sum{};  // an oscillator's pitch inputs, a filter's cut-off inputs
    FilterOutputPlace place = FilterOutputPlace::Unread;
    SignalLevel resonance = 0;  // a filter's set resonance, limited, where its weights are tabled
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

    // After the rows, which keep the alignment they have always had.
    GroupRunner runner[MaxModules] = {};  // by group
    // A mixed group's steps, by the members' places in `members`.
    MixedStep mixedStep[MaxModules] = {};
    // The first two filters of each mixed group, in module order (−1 for none), whose outputs
    // reach the cut-offs that read them through a place of their own.
    int mixedFilters[MaxModules][2] = {};
    // A chain's length, by its first group: the groups g … g + length − 1 are its filters.
    int chainLength[MaxModules] = {};
    // Whether the blocks keep their rows of levels: not where every group is a steady table
    // oscillator that only the File dump after it reads, whose blocks then run without rows and
    // as long as the files have room for, only the last levels kept in the output table.
    bool keepsRows = true;

    // The weights by cut-off level for the filters of feedback groups whose resonance is a set
    // level: their cut-off moves every sample, on the path from one filter's output to the
    // next one's, and a look-up is the shortest way there to the weights. Filters of equal
    // resonance share a table of FilterCoefficientTables::Levels entries.
    std::vector<FilterWeights> weightTables;
    int weightTableOf[MaxModules] = {};  // where a filter's table starts, or −1 for none
    // The resonance of each table, in order: a plan made again for the same ones keeps them.
    int weightTableCount = 0;
    SignalLevel weightTableResonance[MaxModules] = {};
};

// Groups the modules, lays out where each input reads from and picks each group's runner. A
// plan made again on the same bus (other set levels, the same wiring) is made in place: it
// allocates nothing where the weight tables' capacity holds the tables it needs, and keeps
// the tables when their resonances have not changed.
void PlanBlocks(SignalBus& bus, const ConnectionSpecs& connections);

// The plan in words, a line a group: its runner, its members and, for a mixed group, their
// steps. For people reading which path a patch takes; the loop never calls it.
std::string DescribePlan(const SignalBus& bus);

}  // namespace corvane

// The signal bus: module, state, output, input and constant tables, and the sample loop over them.
#pragma once

#include <cstdint>

#include "block_plan.h"
#include "description_reader.h"
#include "envelope.h"
#include "file_dump.h"
#include "lowpass_filter.h"
#include "oscillator.h"
#include "signal_level.h"
#include "tick_kinds.h"

namespace corvane {

inline constexpr int ConstantTableLength = 2 * FullScale + 1;

union ModuleStateRecord {
    OscillatorState oscillator;
    FilterState filter;
    EnvelopeState envelope;
    FileDumpState fileDump;
};

struct ModuleTableEntry {
    std::int16_t typeCode;
    TickKind kind;  // the tick the loops run for the module, inline
};

// Every table a run needs, in one value so that tests can build a bus of their own.
struct SignalBus {
    RunHeader header;
    ModuleTableEntry ModuleTable[MaxModules];
    ModuleStateRecord States[MaxModules];
    SignalLevel OutputTable[MaxModules][2];  // main, sync
    const SignalLevel* InputTable[MaxModules][InputsPerModule];
    SignalLevel ConstantTable[ConstantTableLength];
    CurrentModule Contexts[MaxModules];  // each module's context, fixed before the loop
    BlockPlan Blocks;                    // made by ConnectInputs
};

// Stores the module's type and tick kind and runs its set-up, making the tables its kind reads
// if no module has yet; a File dump opens its file where the run has not, and false says it
// could not.
bool CreateModuleOnBus(SignalBus& bus, int index, const ModuleEntry& entry, const RunHeader& header,
                       SampleFile& sampleFile);

void FillConstantTable(SignalBus& bus);
void InitialiseFeedback(SignalBus& bus);
// Points every input of every module at its source, fixes each module's context, picks the
// steady oscillator ticks where the wiring allows them, and plans the block-wise loop.
void ConnectInputs(SignalBus& bus, const ConnectionSpecs& connections);

enum class SampleOrder {
    Blockwise,  // the same results, a block of samples at a time (the normal way)
    OneByOne,   // every module's tick for one sample, then the next sample
};

// Runs samples first … last − 1: for each sample every module's tick in module order, or
// block-wise with the same results. False when a File dump's sample could not be written: the
// loop has stopped at that tick, as the run must.
[[nodiscard]] bool RunSampleLoop(SignalBus& bus, std::int32_t first, std::int32_t last,
                                 SampleOrder order = SampleOrder::Blockwise);

}  // namespace corvane

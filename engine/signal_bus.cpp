// Table set-up, the inputs' wiring, and the sample loop: block-wise by the plan, or sample by
// sample with every module's tick inline, chosen by its kind.
#include "signal_bus.h"

#include "block_loop.h"
#include "wave_tables.h"

namespace corvane {

bool CreateModuleOnBus(SignalBus& bus, int index, const ModuleEntry& entry, const RunHeader& header,
                       SampleFile& sampleFile) {
    ModuleTableEntry& module = bus.ModuleTable[index];
    module = {entry.typeCode, TickKind::Filter};
    ModuleStateRecord& record = bus.States[index];
    switch (entry.typeCode) {
        case OscillatorType:
            BuildWaveTablesFor(entry.waveform);
            OscillatorInit(record.oscillator, entry.waveform, entry.bipolar);
            // Waveform 1 with a bipolar flag gives 2 × 1 + 1 = 3, SineBipolar.
            module.kind = OscillatorKind(entry.waveform, entry.bipolar);
            break;
        case LowPassFilterType:
            FilterInit(record.filter);
            module.kind = TickKind::Filter;
            break;
        case EnvelopeType:
            EnvelopeInit(record.envelope, entry.envelopeValues);
            module.kind = TickKind::Envelope;
            break;
        case FileDumpType:
            module.kind = TickKind::FileDump;
            return FileDumpOpen(record.fileDump, sampleFile, entry.path, entry.format,
                                header.SampleCount);
        default:
            break;  // the reader accepts no other type
    }
    return true;
}

// Entry e holds e − 12000, so level v sits at index v + 12000: 440 is entry 12440. ConnectInputs
// relies on this when it points an input at a constant.
void FillConstantTable(SignalBus& bus) {
    for (int e = 0; e < ConstantTableLength; ++e)
        bus.ConstantTable[e] = static_cast<SignalLevel>(e - FullScale);
}

// A module that reads its own output or a later module's gets the previous sample's value; these
// zeros are what it reads at the first sample.
void InitialiseFeedback(SignalBus& bus) {
    for (auto& outputs : bus.OutputTable) outputs[0] = outputs[1] = 0;
}

// Needs the modules made already, since it reads their type and kind, and runs once per set-up: a
// second pass would add the steady offset again. The pointers lead into bus itself, so the bus
// must stay where it is.
void ConnectInputs(SignalBus& bus, const ConnectionSpecs& connections) {
    for (int i = 0; i < bus.header.ModuleCount; ++i) {
        for (int k = 0; k < InputsPerModule; ++k) {
            const InputSpec& slot = connections.input[i][k];
            bus.InputTable[i][k] = slot.isConstant
                                       ? &bus.ConstantTable[slot.value + FullScale]
                                       : &bus.OutputTable[slot.sourceModule][slot.sourceOutput];
        }
        bus.Contexts[i] = CurrentModule{&bus.States[i], bus.InputTable[i], &bus.OutputTable[i][0],
                                        &bus.OutputTable[i][1]};
        const InputSpec* in = connections.input[i];
        ModuleTableEntry& module = bus.ModuleTable[i];
        // Input 3 may vary. A constant FullScale on input 4 is a trigger held high, so that
        // oscillator keeps its plain kind.
        const bool steady = module.typeCode == OscillatorType && in[0].isConstant &&
                            in[1].isConstant && in[2].isConstant && in[4].isConstant &&
                            in[4].value != FullScale;
        if (steady) {
            // Summed in 32 bits: three inputs at 12000 make 36000, more than a 16-bit level holds.
            OscillatorMakeSteady(bus.States[i].oscillator,
                                 std::int32_t{in[0].value} + in[1].value + in[2].value);
            // SineBipolar, 3, becomes 3 + 8 = 11, SteadySineBipolar.
            module.kind = SteadyKind(module.kind);
        }
    }
    PlanBlocks(bus, connections);
}

bool RunSampleLoop(SignalBus& bus, std::int32_t first, std::int32_t last, SampleOrder order) {
    if (order == SampleOrder::Blockwise && bus.Blocks.ready) return RunBlocks(bus, first, last);
    const int moduleCount = bus.header.ModuleCount;
    for (std::int32_t j = first; j < last; ++j) {
        for (int i = 0; i < moduleCount; ++i) {
            // Stops within sample j: the modules before i have ticked it, the later ones have not.
            if (!TickByKind(bus.ModuleTable[i].kind, bus.Contexts[i])) [[unlikely]]
                return false;
        }
    }
    return true;
}

}  // namespace corvane

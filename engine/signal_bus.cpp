// Table set-up and the sample loop: one indirect call per module per sample, nothing else.
#include "signal_bus.h"

namespace corvane {

TickHandler HandlerFor(std::int16_t typeCode) {
    switch (typeCode) {
        case OscillatorType: return OscillatorTick;
        case LowPassFilterType: return FilterTick;
        case EnvelopeType: return EnvelopeTick;
        case FileDumpType: return FileDumpTick;
        default: return nullptr;
    }
}

void CreateModuleOnBus(SignalBus& bus, int index, const ModuleEntry& entry, const RunHeader& header,
                       SampleFile& sampleFile) {
    bus.ModuleTable[index] = {entry.typeCode, HandlerFor(entry.typeCode)};
    ModuleStateRecord& record = bus.States[index];
    switch (entry.typeCode) {
        case OscillatorType:
            OscillatorInit(record.oscillator, entry.waveform, entry.bipolar);
            bus.ModuleTable[index].tick = OscillatorHandler(record.oscillator);
            break;
        case LowPassFilterType:
            FilterInit(record.filter);
            break;
        case EnvelopeType:
            EnvelopeInit(record.envelope, entry.envelopeValues);
            break;
        case FileDumpType:
            FileDumpOpen(record.fileDump, sampleFile, entry.path, entry.format, header.SampleCount);
            break;
        default:
            break;  // the reader accepts no other type
    }
}

void FillConstantTable(SignalBus& bus) {
    for (int e = 0; e < ConstantTableLength; ++e)
        bus.ConstantTable[e] = static_cast<SignalLevel>(e - FullScale);
}

void InitialiseFeedback(SignalBus& bus) {
    for (auto& outputs : bus.OutputTable) outputs[0] = outputs[1] = 0;
}

void ConnectInputs(SignalBus& bus, const ConnectionSpecs& connections) {
    for (int i = 0; i < bus.header.ModuleCount; ++i) {
        for (int k = 0; k < InputsPerModule; ++k) {
            const InputSpec& spec = connections.input[i][k];
            bus.InputTable[i][k] = spec.isConstant
                                       ? &bus.ConstantTable[spec.value + FullScale]
                                       : &bus.OutputTable[spec.sourceModule][spec.sourceOutput];
        }
        bus.Contexts[i] = CurrentModule{&bus.States[i], bus.InputTable[i], &bus.OutputTable[i][0],
                                        &bus.OutputTable[i][1]};
    }
}

void RunSampleLoop(SignalBus& bus, std::int32_t first, std::int32_t last) {
    const int moduleCount = bus.header.ModuleCount;
    for (std::int32_t j = first; j < last; ++j) {
        for (int i = 0; i < moduleCount; ++i) bus.ModuleTable[i].tick(bus.Contexts[i]);
    }
}

}  // namespace corvane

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
    ModuleTableEntry& module = bus.ModuleTable[index];
    module = {entry.typeCode, HandlerFor(entry.typeCode), TickKind::Filter};
    ModuleStateRecord& record = bus.States[index];
    switch (entry.typeCode) {
        case OscillatorType:
            OscillatorInit(record.oscillator, entry.waveform, entry.bipolar);
            module.kind = static_cast<TickKind>(2 * entry.waveform + (entry.bipolar != 0));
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
            FileDumpOpen(record.fileDump, sampleFile, entry.path, entry.format, header.SampleCount);
            module.kind = TickKind::FileDump;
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
        const InputSpec* in = connections.input[i];
        ModuleTableEntry& module = bus.ModuleTable[i];
        const bool steady = module.typeCode == OscillatorType && in[0].isConstant &&
                            in[1].isConstant && in[2].isConstant && in[4].isConstant &&
                            in[4].value != FullScale;
        if (steady) {
            OscillatorMakeSteady(bus.States[i].oscillator,
                                 std::int32_t{in[0].value} + in[1].value + in[2].value);
            module.kind = static_cast<TickKind>(static_cast<int>(module.kind) + SteadyOffset);
        }
    }
}

void RunSampleLoop(SignalBus& bus, std::int32_t first, std::int32_t last) {
    const int moduleCount = bus.header.ModuleCount;
    for (std::int32_t j = first; j < last; ++j) {
        for (int i = 0; i < moduleCount; ++i) {
            const CurrentModule& module = bus.Contexts[i];
            switch (bus.ModuleTable[i].kind) {
                case TickKind::SawtoothUnipolar: OscillatorTickFor<0, false>(module); break;
                case TickKind::SawtoothBipolar: OscillatorTickFor<0, true>(module); break;
                case TickKind::SineUnipolar: OscillatorTickFor<1, false>(module); break;
                case TickKind::SineBipolar: OscillatorTickFor<1, true>(module); break;
                case TickKind::TriangleUnipolar: OscillatorTickFor<2, false>(module); break;
                case TickKind::TriangleBipolar: OscillatorTickFor<2, true>(module); break;
                case TickKind::PulseUnipolar: OscillatorTickFor<3, false>(module); break;
                case TickKind::PulseBipolar: OscillatorTickFor<3, true>(module); break;
                case TickKind::SteadySawtoothUnipolar: OscillatorTickFor<0, false, true>(module); break;
                case TickKind::SteadySawtoothBipolar: OscillatorTickFor<0, true, true>(module); break;
                case TickKind::SteadySineUnipolar: OscillatorTickFor<1, false, true>(module); break;
                case TickKind::SteadySineBipolar: OscillatorTickFor<1, true, true>(module); break;
                case TickKind::SteadyTriangleUnipolar: OscillatorTickFor<2, false, true>(module); break;
                case TickKind::SteadyTriangleBipolar: OscillatorTickFor<2, true, true>(module); break;
                case TickKind::SteadyPulseUnipolar: OscillatorTickFor<3, false, true>(module); break;
                case TickKind::SteadyPulseBipolar: OscillatorTickFor<3, true, true>(module); break;
                case TickKind::Filter: FilterTickInline(module); break;
                case TickKind::Envelope: EnvelopeTickInline(module); break;
                case TickKind::FileDump: FileDumpTickInline(module); break;
            }
        }
    }
}

}  // namespace corvane

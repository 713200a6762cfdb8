// The ticks the sample loop runs inline, one kind a module, and a dispatch over them.
#pragma once

#include <cstdint>

#include "envelope.h"
#include "file_dump.h"
#include "lowpass_filter.h"
#include "oscillator.h"

namespace corvane {

// Which tick a module runs, with the oscillator's waveform and range folded in, so that the
// sample loop can run every tick inline instead of through a call.
// Oscillator kinds are 2 × waveform + bipolar, plus SteadyOffset when the pitch and sync
// inputs are constants.
// clang-format off
enum class TickKind : std::uint8_t {
    SawtoothUnipolar, SawtoothBipolar, SineUnipolar, SineBipolar,
    TriangleUnipolar, TriangleBipolar, PulseUnipolar, PulseBipolar,
    SteadySawtoothUnipolar, SteadySawtoothBipolar, SteadySineUnipolar, SteadySineBipolar,
    SteadyTriangleUnipolar, SteadyTriangleBipolar, SteadyPulseUnipolar, SteadyPulseBipolar,
    Filter, Envelope, FileDump,
};
// clang-format on
inline constexpr int SteadyOffset = 8;
inline constexpr int TickKindCount = 19;

// The kind of an oscillator of a waveform code (0 … 3) and bipolar flag (any value but 0 is
// bipolar), and the kind of its steady form.
constexpr TickKind OscillatorKind(int waveform, int bipolar) {
    return static_cast<TickKind>(2 * waveform + (bipolar != 0));
}
constexpr TickKind SteadyKind(TickKind oscillatorKind) {
    return static_cast<TickKind>(static_cast<int>(oscillatorKind) + SteadyOffset);
}

// What an oscillator kind says, as the kernels read it back.
constexpr int KindWaveform(int kind) {
    return (kind % SteadyOffset) / 2;
}
constexpr bool KindBipolar(int kind) {
    return kind % 2 == 1;
}
constexpr bool KindSteady(int kind) {
    return kind >= SteadyOffset;
}

// Whether a steady oscillator kind of a table waveform.
constexpr bool SteadyWaveKind(int kind) {
    return kind < 2 * SteadyOffset && KindSteady(kind) && KindWaveform(kind) < WaveTableCount;
}

// The numbering above is arithmetic that the set-up computes and the kernels decode; it must
// match the enumerators one for one.
constexpr bool OscillatorKindsRoundTrip() {
    for (int waveform = 0; waveform < OscillatorWaveformCount; ++waveform) {
        for (int bipolar = 0; bipolar <= 1; ++bipolar) {
            const int plain = static_cast<int>(OscillatorKind(waveform, bipolar));
            const int steady = static_cast<int>(SteadyKind(OscillatorKind(waveform, bipolar)));
            if (KindWaveform(plain) != waveform || KindBipolar(plain) != (bipolar == 1) ||
                KindSteady(plain) || KindWaveform(steady) != waveform ||
                KindBipolar(steady) != (bipolar == 1) || !KindSteady(steady))
                return false;
        }
    }
    return true;
}
static_assert(OscillatorKindsRoundTrip());
static_assert(OscillatorKind(0, 0) == TickKind::SawtoothUnipolar &&
              OscillatorKind(1, 1) == TickKind::SineBipolar &&
              OscillatorKind(2, 0) == TickKind::TriangleUnipolar &&
              OscillatorKind(3, -7) == TickKind::PulseBipolar);
static_assert(SteadyKind(TickKind::SawtoothUnipolar) == TickKind::SteadySawtoothUnipolar &&
              SteadyKind(TickKind::PulseBipolar) == TickKind::SteadyPulseBipolar);
static_assert(SteadyOffset == 2 * OscillatorWaveformCount &&
                  static_cast<int>(TickKind::Filter) == 2 * SteadyOffset,
              "the steady kinds follow the plain ones, and the other types follow both");
static_assert(static_cast<int>(TickKind::FileDump) + 1 == TickKindCount);

// Each kind's state and step, for the loops that run them on buffers. Step is any tick;
// StepAfterFirst a tick of a run whose first sample has been ticked (see RunBlocks).
template <int Kind>
struct Kernel {
    static_assert(Kind < 2 * SteadyOffset, "oscillator kinds only");
    using State = OscillatorState;
    template <class Io>
    static void Step(State& state, const Io& io) {
        OscillatorStep<KindWaveform(Kind), KindBipolar(Kind), KindSteady(Kind)>(state, io);
    }
    template <class Io>
    static void StepAfterFirst(State& state, const Io& io) {
        OscillatorStep<KindWaveform(Kind), KindBipolar(Kind), KindSteady(Kind), false>(state, io);
    }
};
template <>
struct Kernel<static_cast<int>(TickKind::Filter)> {
    using State = FilterState;
    template <class Io>
    static void Step(State& state, const Io& io) {
        FilterStep(state, io);
    }
    template <class Io>
    static void StepAfterFirst(State& state, const Io& io) {
        FilterStep(state, io);
    }
};
template <>
struct Kernel<static_cast<int>(TickKind::Envelope)> {
    using State = EnvelopeState;
    template <class Io>
    static void Step(State& state, const Io& io) {
        EnvelopeStep(state, io);
    }
    template <class Io>
    static void StepAfterFirst(State& state, const Io& io) {
        EnvelopeStep(state, io);
    }
};
// A File dump's step says whether its sample could be written.
template <>
struct Kernel<static_cast<int>(TickKind::FileDump)> {
    using State = FileDumpState;
    template <class Io>
    static bool Step(State& state, const Io& io) {
        return FileDumpStep(state, io);
    }
    template <class Io>
    static bool StepAfterFirst(State& state, const Io& io) {
        return FileDumpStep(state, io);
    }
};

// One tick of a module of kind K through its context; false when a File dump's sample could
// not be written.
template <TickKind K>
inline bool KindTick(const CurrentModule& module) {
    using Of = Kernel<static_cast<int>(K)>;
    auto& state = *static_cast<typename Of::State*>(module.CurrentState);
    if constexpr (K == TickKind::FileDump) {
        return Of::Step(state, ContextIo{module});
    } else {
        Of::Step(state, ContextIo{module});
        return true;
    }
}

// The sample-by-sample loop's dispatch: every kind's tick inline, chosen by a switch. False
// when a File dump's sample could not be written.
inline bool TickByKind(TickKind kind, const CurrentModule& module) {
    // clang-format off
    switch (kind) {
        case TickKind::SawtoothUnipolar: return KindTick<TickKind::SawtoothUnipolar>(module);
        case TickKind::SawtoothBipolar: return KindTick<TickKind::SawtoothBipolar>(module);
        case TickKind::SineUnipolar: return KindTick<TickKind::SineUnipolar>(module);
        case TickKind::SineBipolar: return KindTick<TickKind::SineBipolar>(module);
        case TickKind::TriangleUnipolar: return KindTick<TickKind::TriangleUnipolar>(module);
        case TickKind::TriangleBipolar: return KindTick<TickKind::TriangleBipolar>(module);
        case TickKind::PulseUnipolar: return KindTick<TickKind::PulseUnipolar>(module);
        case TickKind::PulseBipolar: return KindTick<TickKind::PulseBipolar>(module);
        case TickKind::SteadySawtoothUnipolar: return KindTick<TickKind::SteadySawtoothUnipolar>(module);
        case TickKind::SteadySawtoothBipolar: return KindTick<TickKind::SteadySawtoothBipolar>(module);
        case TickKind::SteadySineUnipolar: return KindTick<TickKind::SteadySineUnipolar>(module);
        case TickKind::SteadySineBipolar: return KindTick<TickKind::SteadySineBipolar>(module);
        case TickKind::SteadyTriangleUnipolar: return KindTick<TickKind::SteadyTriangleUnipolar>(module);
        case TickKind::SteadyTriangleBipolar: return KindTick<TickKind::SteadyTriangleBipolar>(module);
        case TickKind::SteadyPulseUnipolar: return KindTick<TickKind::SteadyPulseUnipolar>(module);
        case TickKind::SteadyPulseBipolar: return KindTick<TickKind::SteadyPulseBipolar>(module);
        case TickKind::Filter: return KindTick<TickKind::Filter>(module);
        case TickKind::Envelope: return KindTick<TickKind::Envelope>(module);
        case TickKind::FileDump: return KindTick<TickKind::FileDump>(module);
    }
    // clang-format on
    return true;
}

}  // namespace corvane

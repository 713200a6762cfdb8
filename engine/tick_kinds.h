// The ticks the sample loop runs inline, one kind a module, and a dispatch over them.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "envelope.h"
#include "file_dump.h"
#include "lowpass_filter.h"
#include "oscillator.h"

namespace corvane {

// Which tick a module runs, with the oscillator's waveform and range folded in, so that the
// sample loop can run every tick inline instead of through a call.
// Oscillator kinds are 2 × waveform + bipolar, plus SteadyOffset when the pitch and sync
// inputs are constants.
enum class TickKind : std::uint8_t {
    SawtoothUnipolar, SawtoothBipolar, SineUnipolar, SineBipolar,
    TriangleUnipolar, TriangleBipolar, PulseUnipolar, PulseBipolar,
    SteadySawtoothUnipolar, SteadySawtoothBipolar, SteadySineUnipolar, SteadySineBipolar,
    SteadyTriangleUnipolar, SteadyTriangleBipolar, SteadyPulseUnipolar, SteadyPulseBipolar,
    Filter, Envelope, FileDump,
};
inline constexpr int SteadyOffset = 8;
inline constexpr int TickKindCount = 19;

// Each kind's state and step, for the loops that run them on buffers.
template <int Kind>
struct Kernel {
    static_assert(Kind < 2 * SteadyOffset, "oscillator kinds only");
    using State = OscillatorState;
    template <class Io>
    static void Step(State& state, const Io& io) {
        OscillatorStep<(Kind % SteadyOffset) / 2, Kind % 2 == 1, (Kind >= SteadyOffset)>(state, io);
    }
};
template <>
struct Kernel<static_cast<int>(TickKind::Filter)> {
    using State = FilterState;
    template <class Io>
    static void Step(State& state, const Io& io) { FilterStep(state, io); }
};
template <>
struct Kernel<static_cast<int>(TickKind::Envelope)> {
    using State = EnvelopeState;
    template <class Io>
    static void Step(State& state, const Io& io) { EnvelopeStep(state, io); }
};
template <>
struct Kernel<static_cast<int>(TickKind::FileDump)> {
    using State = FileDumpState;
    template <class Io>
    static void Step(State& state, const Io& io) { FileDumpStep(state, io); }
};

template <int Kind>
inline void KindTick(const CurrentModule& module) {
    using K = Kernel<Kind>;
    K::Step(*static_cast<typename K::State*>(module.CurrentState), ContextIo{module});
}

template <std::size_t... Kinds>
constexpr std::array<TickHandler, sizeof...(Kinds)> MakeKindTicks(std::index_sequence<Kinds...>) {
    return {KindTick<Kinds>...};
}

// The tick of each kind, in kind order; constant, so that calls through it inline.
inline constexpr auto KindTicks = MakeKindTicks(std::make_index_sequence<TickKindCount>{});

inline void TickByKind(TickKind kind, const CurrentModule& module) {
    switch (kind) {
        case TickKind::SawtoothUnipolar: KindTicks[0](module); break;
        case TickKind::SawtoothBipolar: KindTicks[1](module); break;
        case TickKind::SineUnipolar: KindTicks[2](module); break;
        case TickKind::SineBipolar: KindTicks[3](module); break;
        case TickKind::TriangleUnipolar: KindTicks[4](module); break;
        case TickKind::TriangleBipolar: KindTicks[5](module); break;
        case TickKind::PulseUnipolar: KindTicks[6](module); break;
        case TickKind::PulseBipolar: KindTicks[7](module); break;
        case TickKind::SteadySawtoothUnipolar: KindTicks[8](module); break;
        case TickKind::SteadySawtoothBipolar: KindTicks[9](module); break;
        case TickKind::SteadySineUnipolar: KindTicks[10](module); break;
        case TickKind::SteadySineBipolar: KindTicks[11](module); break;
        case TickKind::SteadyTriangleUnipolar: KindTicks[12](module); break;
        case TickKind::SteadyTriangleBipolar: KindTicks[13](module); break;
        case TickKind::SteadyPulseUnipolar: KindTicks[14](module); break;
        case TickKind::SteadyPulseBipolar: KindTicks[15](module); break;
        case TickKind::Filter: KindTicks[16](module); break;
        case TickKind::Envelope: KindTicks[17](module); break;
        case TickKind::FileDump: KindTicks[18](module); break;
    }
}

}  // namespace corvane

// Oscillator tick: integer-only phase accumulator with per-semitone linear interpolation.
#include "oscillator.h"

#include "pitch_tables.h"
#include "wave_tables.h"

namespace corvane {

namespace {

constexpr std::int32_t PhaseModulus = WaveTableLength * 1000;

std::int32_t IncrementForPitch(std::int32_t pitchSum) {
    const std::int32_t pitch = ClampControl(pitchSum);
    const std::int32_t semitone = pitch / 100;
    const std::int32_t fraction = pitch % 100;
    const std::int32_t low = PitchIncrementTable[semitone];
    return low + (fraction * (PitchIncrementTable[semitone + 1] - low)) / 100;
}

// One tick, specialised for the waveform and the output range, which never change during a
// run, so that the sample loop pays for neither choice.
template <int Waveform, bool Bipolar>
void Tick(const CurrentModule& module) {
    auto& state = *static_cast<OscillatorState*>(module.CurrentState);
    const SignalLevel* const* in = module.CurrentInputs;
    // All inputs are read before any output is written, so self-feedback sees the previous sample.
    const std::int32_t pitchSum = std::int32_t{*in[0]} + *in[1] + *in[2];
    const SignalLevel pulseWidth = Waveform == 3 ? *in[3] : 0;
    const bool syncHigh = *in[4] == FullScale;

    // Pitch inputs are mostly steady: the increment is worked out only when their sum moves.
    if (pitchSum != state.pitchSum) {
        state.pitchSum = pitchSum;
        state.increment = IncrementForPitch(pitchSum);
    }

    if (syncHigh) state.phase = 0;

    // The sample is taken before this tick's advance.
    const std::int32_t position = state.phase / 1000;
    std::int32_t sample;
    if constexpr (Waveform == 3) {
        const std::int32_t threshold = (std::int32_t{ClampControl(pulseWidth)} * WaveTableLength) / 12000;
        sample = position <= threshold ? FullScale : -FullScale;
    } else {
        sample = WaveTable[Waveform * WaveTableLength + position];
    }

    // One increment never exceeds one cycle, so a single subtraction is the modulus.
    std::int32_t next = state.phase + state.increment;
    const bool wrapped = next >= PhaseModulus;
    if (wrapped) next -= PhaseModulus;
    state.phase = next;

    SignalLevel sync = wrapped ? FullScale : 0;
    if (state.first == 1) {
        sync = FullScale;
        state.first = 0;
    }
    if (syncHigh) sync = FullScale;

    *module.CurrentMainOutput = static_cast<SignalLevel>(Bipolar ? sample : sample / 2 + 6000);
    *module.CurrentSyncOutput = sync;
}

constexpr TickHandler Handlers[OscillatorWaveformCount][2] = {
    {Tick<0, false>, Tick<0, true>},
    {Tick<1, false>, Tick<1, true>},
    {Tick<2, false>, Tick<2, true>},
    {Tick<3, false>, Tick<3, true>},
};

}  // namespace

void OscillatorInit(OscillatorState& state, std::int16_t waveform, std::int16_t bipolar) {
    state.phase = 0;
    state.waveform = waveform;
    state.bipolar = bipolar;
    state.first = 1;
    state.pitchSum = 0;
    state.increment = IncrementForPitch(0);
}

TickHandler OscillatorHandler(const OscillatorState& state) {
    return Handlers[state.waveform][state.bipolar != 0];
}

void OscillatorTick(const CurrentModule& module) {
    OscillatorHandler(*static_cast<const OscillatorState*>(module.CurrentState))(module);
}

}  // namespace corvane

// Oscillator tick: integer-only phase accumulator with per-semitone linear interpolation.
#include "oscillator.h"

#include "pitch_tables.h"
#include "wave_tables.h"

namespace corvane {

namespace {
constexpr std::int32_t PhaseModulus = WaveTableLength * 1000;
}

void OscillatorInit(OscillatorState& state, std::int16_t waveform, std::int16_t bipolar) {
    state.phase = 0;
    state.waveform = waveform;
    state.bipolar = bipolar;
    state.first = 1;
}

void OscillatorTick(const CurrentModule& module) {
    auto& state = *static_cast<OscillatorState*>(module.CurrentState);
    const SignalLevel* const* in = module.CurrentInputs;
    // All inputs are read before any output is written, so self-feedback sees the previous sample.
    const std::int32_t pitchSum = std::int32_t{*in[0]} + *in[1] + *in[2];
    const SignalLevel pulseWidth = *in[3];
    const bool syncHigh = *in[4] == FullScale;

    const std::int32_t pitch = ClampControl(pitchSum);
    const std::int32_t semitone = pitch / 100;
    const std::int32_t fraction = pitch % 100;
    const std::int32_t low = PitchIncrementTable[semitone];
    const std::int32_t increment = low + (fraction * (PitchIncrementTable[semitone + 1] - low)) / 100;

    if (syncHigh) state.phase = 0;

    // The sample is taken before this tick's advance.
    const std::int32_t position = state.phase / 1000;
    std::int32_t sample;
    if (state.waveform == 3) {
        const std::int32_t threshold = (std::int32_t{ClampControl(pulseWidth)} * WaveTableLength) / 12000;
        sample = position <= threshold ? FullScale : -FullScale;
    } else {
        sample = WaveTable[state.waveform * WaveTableLength + position];
    }

    // One increment never exceeds one cycle, so a single subtraction is the modulus.
    std::int32_t next = state.phase + increment;
    const bool wrapped = next >= PhaseModulus;
    if (wrapped) next -= PhaseModulus;
    state.phase = next;

    SignalLevel sync = wrapped ? FullScale : 0;
    if (state.first == 1) {
        sync = FullScale;
        state.first = 0;
    }
    if (syncHigh) sync = FullScale;

    *module.CurrentMainOutput =
        static_cast<SignalLevel>(state.bipolar == 0 ? sample / 2 + 6000 : sample);
    *module.CurrentSyncOutput = sync;
}

}  // namespace corvane

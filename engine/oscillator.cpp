// Oscillator set-up and the pitch-to-increment rule.
#include "oscillator.h"

#include "pitch_tables.h"

namespace corvane {

std::int32_t IncrementForPitch(std::int32_t pitchSum) {
    const std::int32_t pitch = ClampControl(pitchSum);
    const std::int32_t semitone = pitch / 100;
    const std::int32_t fraction = pitch % 100;
    const std::int32_t low = PitchIncrementTable[semitone];
    return low + (fraction * (PitchIncrementTable[semitone + 1] - low)) / 100;
}

void OscillatorInit(OscillatorState& state, std::int16_t waveform, std::int16_t bipolar) {
    state.phase = 0;
    state.waveform = waveform;
    state.bipolar = bipolar;
    state.first = 1;
    state.pitchSum = 0;
    state.increment = IncrementForPitch(0);
}

void OscillatorMakeSteady(OscillatorState& state, std::int32_t pitchSum) {
    state.pitchSum = pitchSum;
    state.increment = IncrementForPitch(pitchSum);
}

}  // namespace corvane

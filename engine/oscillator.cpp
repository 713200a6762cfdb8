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

namespace {

struct IncrementTable {
    std::int32_t byPitch[FullScale + 1];
    IncrementTable() {
        for (int pitch = 0; pitch <= FullScale; ++pitch) byPitch[pitch] = IncrementForPitch(pitch);
    }
};

// Made during static initialisation from PitchIncrementTable, which is constant-initialised and
// so ready before any dynamic initialiser runs.
const IncrementTable Increments;

}  // namespace

const std::int32_t (&IncrementByPitch)[FullScale + 1] = Increments.byPitch;

void OscillatorInit(OscillatorState& state, std::int16_t waveform, std::int16_t bipolar) {
    state.phase = 0;
    state.waveform = waveform;
    state.bipolar = bipolar;
    state.first = 1;
    state.increment = IncrementForPitch(0);
}

void OscillatorMakeSteady(OscillatorState& state, std::int32_t pitchSum) {
    state.increment = IncrementForPitch(pitchSum);
}

}  // namespace corvane

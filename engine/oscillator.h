// Oscillator (type 1): table-driven sawtooth, sine, triangle and variable pulse with sync in and
// out.
#pragma once

#include <cstdint>

#include "signal_level.h"
#include "wave_tables.h"

namespace corvane {

inline constexpr int OscillatorWaveformCount = 4;  // 0 saw, 1 sine, 2 triangle, 3 pulse

struct OscillatorState {
    std::int32_t phase;  // thousandths of a table entry, 0 … 5393999
    std::int16_t waveform;
    std::int16_t bipolar;
    std::int16_t first;      // 1 until the first tick has run
    std::int32_t increment;  // the phase increment of constant pitch inputs (steady kinds)
};

void OscillatorInit(OscillatorState& state, std::int16_t waveform, std::int16_t bipolar);
// Fixes the increment for constant pitch inputs summing to pitchSum.
void OscillatorMakeSteady(OscillatorState& state, std::int32_t pitchSum);

// Phase increment for a sum of pitch inputs: limited to 0 … 12000, then interpolated linearly
// within the semitone.
std::int32_t IncrementForPitch(std::int32_t pitchSum);

// IncrementForPitch of each pitch level 0 … 12000, made before main runs: a pitch that moves
// every sample (an envelope's, a filter's output) costs a look-up instead of two divisions.
extern const std::int32_t (&IncrementByPitch)[FullScale + 1];

// The sum of the pitch inputs and whether the sync input is high, as a tick reads them: from
// the Io's own reckoning where it has one (a feedback group's step, which adds set levels up
// once and leaves a set sync unread), else from the inputs.
template <class Io>
inline std::int32_t PitchSumOf(const Io& io) {
    if constexpr (requires { io.PitchSum(); })
        return io.PitchSum();
    else
        return std::int32_t{io.In(0)} + io.In(1) + io.In(2);
}
template <class Io>
inline bool SyncHighOf(const Io& io) {
    if constexpr (requires { io.SyncHigh(); })
        return io.SyncHigh();
    else
        return io.In(4) == FullScale;
}

// The phase increment for the pitch inputs as a tick reads them: IncrementForPitch by look-up.
template <class Io>
[[gnu::always_inline]] inline std::int32_t OscillatorIncrement(const Io& io) {
    return IncrementByPitch[ClampControl(PitchSumOf(io))];
}

// The main output for a waveform's sample: the table's level, or for the unipolar range that
// level halved and raised to 0 … 12000.
template <bool Bipolar>
constexpr SignalLevel OscillatorMainLevel(std::int32_t sample) {
    return static_cast<SignalLevel>(Bipolar ? sample : sample / 2 + 6000);
}

// One tick, made for the waveform and the output range, which never change during a run, so
// that the sample loop pays for neither choice.
//
// Steady: the pitch and sync inputs are constants (and the sync one is not 12000), so the
// increment set by OscillatorMakeSteady holds for the whole run and those inputs need no reading.
// MayBeFirst: whether this can be the oscillator's first tick, which raises its sync output;
// the block-wise loop runs the first sample of a run the general way, and its ticks skip that.
template <int Waveform, bool Bipolar, bool Steady, bool MayBeFirst = true, class Io>
[[gnu::always_inline]] inline void OscillatorStep(OscillatorState& state, const Io& io) {
    constexpr std::int32_t PhaseModulus = WaveTableLength * 1000;
    // All inputs are read before any output is written, so self-feedback sees the previous sample.
    const SignalLevel pulseWidth = Waveform == 3 ? io.In(3) : 0;
    const bool syncHigh = Steady ? false : SyncHighOf(io);
    std::int32_t increment = state.increment;
    if constexpr (!Steady) {
        if constexpr (requires { io.Increment(); })
            increment = io.Increment();  // pitch inputs that hold still over a block
        else
            increment = OscillatorIncrement(io);
    }

    if (syncHigh) state.phase = 0;

    // The sample is taken before this tick's advance.
    // The phase is never negative, and an unsigned division by a constant is the shorter one.
    const auto position =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(state.phase) / 1000u);
    std::int32_t sample;
    if constexpr (Waveform == 3) {
        // position ≤ (width × length) / 12000 (truncated), compared without the division.
        sample = position * 12000 <= std::int32_t{ClampControl(pulseWidth)} * WaveTableLength
                     ? FullScale
                     : -FullScale;
    } else {
        sample = WaveTable[Waveform * WaveTableLength + position];
    }

    // One increment never exceeds one cycle, so a single subtraction is the modulus.
    std::int32_t next = state.phase + increment;
    const bool wrapped = next >= PhaseModulus;
    if (wrapped) next -= PhaseModulus;
    state.phase = next;

    SignalLevel sync = wrapped ? FullScale : 0;
    if constexpr (MayBeFirst) {
        if (state.first == 1) [[unlikely]] {
            sync = FullScale;
            state.first = 0;
        }
    }
    if (syncHigh) sync = FullScale;

    io.SetMain(OscillatorMainLevel<Bipolar>(sample));
    io.SetSync(sync);
}

}  // namespace corvane

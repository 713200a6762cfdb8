// Per-semitone constant tables shared by the oscillator and the low-pass filter.
#pragma once

#include <cstdint>

namespace corvane {

// One entry per semitone of the 0 … 12000 pitch scale (100 levels a semitone),
// plus one upper neighbour so that level 12000 can interpolate.
inline constexpr int SemitoneTableLength = 122;

// Phase increment in thousandths of a wave-table entry per sample: 1000 × 2^(n/12), rounded.
extern const std::int32_t PitchIncrementTable[SemitoneTableLength];

// tan(π·fn/44100) as floats, fn = 440 × 2^((n − 69)/12).
extern const float FilterTanTable[SemitoneTableLength];

// The same tangent squared in double precision, then rounded to float (not the float squared).
extern const float FilterTanSquaredTable[SemitoneTableLength];

}  // namespace corvane

// The one mixing rule of played notes, shared by live playing, recording and the plug-in: how
// loud a velocity plays, how a released note fades, and how voices sum into 16-bit levels.
//
// A voice's sample is the engine's 16-bit File dump level. It is scaled by its velocity's gain
// and, once released, by its fade; the voices of one sample are summed in slot order in double
// precision, rounded to the nearest level (halves away from zero) and limited to -32768 ... 32767.
// A voice at velocity 127 that is not fading therefore passes the engine's samples unchanged, and
// voices at 127 sum exactly.
#pragma once

#include <cmath>
#include <cstdint>

namespace corvane::voices {

inline constexpr int kSampleRate = 44100;
inline constexpr int kMaxVelocity = 127;

// Velocity scales the amplitude by its square, (v / 127)^2: unity at 127, and an even step in
// velocity sounds as a roughly even step in loudness, as keyboards' response curves are made.
inline double VelocityGain(int velocity) {
    if (velocity <= 0) return 0.0;
    if (velocity >= kMaxVelocity) return 1.0;
    return double(velocity) * velocity / (double(kMaxVelocity) * kMaxVelocity);
}

// A released note fades linearly to silence over kFadeSamples (5 ms): the i-th sample after the
// release (i = 0, 1, ...) is scaled by (kFadeSamples - i) / kFadeSamples, so the first keeps its
// level and the voice is silent and free after the last. Short enough to sound as the note's
// end, long enough that cutting a loud wave mid-cycle makes no click.
inline constexpr int kFadeSamples = 220;

inline double FadeGain(int samplesSinceRelease) {
    if (samplesSinceRelease >= kFadeSamples) return 0.0;
    return double(kFadeSamples - samplesSinceRelease) / kFadeSamples;
}

// The sum of one sample's voices as a 16-bit level.
inline std::int16_t LimitToLevel(double sum) {
    double rounded = std::round(sum);
    if (rounded > 32767.0) return 32767;
    if (rounded < -32768.0) return -32768;
    return static_cast<std::int16_t>(rounded);
}

// A level as a float sample of the audio output: full scale is 32768, so every level is exact.
inline float LevelToFloat(std::int16_t level) {
    return float(level) / 32768.0f;
}

}  // namespace corvane::voices

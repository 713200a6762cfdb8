// The low-pass filter's state and the constant tables its ticks read.
#pragma once

#include "signal_level.h"

namespace corvane {

struct FilterState {
    float x0, x1, x2;  // current and two past inputs (past ones limited)
    float y0, y1, y2;  // current and two past outputs (past ones limited)
};

// The stored past values are limited to ten times the signal scale, which keeps a
// filter without damping ringing at a finite amplitude.
inline float LimitFilterValue(float value) {
    if (value > 120000.0f) return 120000.0f;
    if (value < -120000.0f) return -120000.0f;
    return value;
}

// The interpolated tangents depend on the cut-off level alone and the damping on the
// resonance alone, so they are worked out once per level (by FilterInit, with the very
// operations a tick would use), and the tick does no division but the filter's own.
struct FilterCoefficientTables {
    static constexpr int Levels = FullScale + 1;
    struct Tangents {
        float tangent;
        float tangentSquared;
    };
    Tangents cutoff[Levels];  // side by side: one cache line serves both
    float damping[Levels];
};
extern FilterCoefficientTables FilterCoefficients;

}  // namespace corvane

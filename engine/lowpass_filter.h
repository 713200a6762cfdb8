// Low-pass filter (type 5): two-pole resonant bilinear-transform filter with table-driven cut-off.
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

void FilterInit(FilterState& state);

template <class Io>
inline void FilterStep(FilterState& s, const Io& io) {
    using Wide = long double;  // 80-bit on x86-64, as the reference arithmetic requires
    const SignalLevel audio = io.In(0);
    const std::int32_t cutoff = ClampControl(std::int32_t{io.In(1)} + io.In(2) + io.In(3));
    const SignalLevel resonance = ClampControl(io.In(4));

    const float q = FilterCoefficients.damping[resonance];
    const float t = FilterCoefficients.cutoff[cutoff].tangent;
    const float t2 = FilterCoefficients.cutoff[cutoff].tangentSquared;

    s.x0 = static_cast<float>(audio);
    // The order of these operations and the float roundings are part of the sample format.
    const Wide k = 2.0L * q * t;
    Wide a = (2.0L * t2) * s.x1 + Wide{s.x0} * t2;
    a = a + Wide{s.x2} * t2;
    a = a - Wide{s.y1} * (2.0L * t2 - 2.0L);
    a = a - (1.0L - k + t2) * s.y2;
    const Wide b = (Wide{static_cast<float>(k)} + 1.0L) + t2;
    s.y0 = static_cast<float>(a / b);

    s.y2 = s.y1;
    s.y1 = LimitFilterValue(s.y0);
    s.x2 = s.x1;
    s.x1 = LimitFilterValue(s.x0);

    io.SetMain(ClampSignal(static_cast<std::int32_t>(LimitFilterValue(s.y0))));
}

inline void FilterTickInline(const CurrentModule& module) {
    FilterStep(*static_cast<FilterState*>(module.CurrentState), ContextIo{module});
}

void FilterTick(const CurrentModule& module);

}  // namespace corvane

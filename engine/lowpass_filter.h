// Low-pass filter (type 5): two-pole resonant bilinear-transform filter with table-driven cut-off.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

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

// What one tick's cut-off and resonance make of the formula. `q`, `t` and `t2` are the
// damping and the interpolated tangents, as the sample format defines them; the weights are the
// formula's terms divided by its denominator, in double precision, for the fast output below.
struct FilterWeights {
    float q, t, t2;
    double input;     // multiplies x0 + 2·x1 + x2
    double y1;        // multiplies y1
    double y2;        // multiplies y2
    double y2Bound;   // |y2 weight| plus room for the rounding of its numerator
};

inline FilterWeights WeighFilter(SignalLevel cutoff, SignalLevel resonance) {
    FilterWeights w;
    w.q = FilterCoefficients.damping[resonance];
    w.t = FilterCoefficients.cutoff[cutoff].tangent;
    w.t2 = FilterCoefficients.cutoff[cutoff].tangentSquared;
    const double k = 2.0 * w.q * w.t;  // exact: a product of two floats
    const double b = (static_cast<double>(static_cast<float>(k)) + 1.0) + w.t2;
    const double reciprocal = 1.0 / b;
    w.input = w.t2 * reciprocal;
    w.y1 = (2.0 * w.t2 - 2.0) * reciprocal;
    w.y2 = ((1.0 - k) + w.t2) * reciprocal;
    w.y2Bound = std::fabs(w.y2) + 4.0 * reciprocal;
    return w;
}

// y0 from the state's x0, x1, x2, y1, y2 exactly as the sample format defines it: in extended
// precision, in this order of operations; y0 is this quotient rounded to float.
inline long double FilterQuotientExact(const FilterState& s, float q, float t, float t2) {
    using Wide = long double;  // 80-bit on x86-64, as the reference arithmetic requires
    const Wide k = 2.0L * q * t;
    Wide a = (2.0L * t2) * s.x1 + Wide{s.x0} * t2;
    a = a + Wide{s.x2} * t2;
    a = a - Wide{s.y1} * (2.0L * t2 - 2.0L);
    a = a - (1.0L - k + t2) * s.y2;
    const Wide b = (Wide{static_cast<float>(k)} + 1.0L) + t2;
    return a / b;
}

inline float FilterOutputExact(const FilterState& s, float q, float t, float t2) {
    return static_cast<float>(FilterQuotientExact(s, q, t, t2));
}

// An out-of-line call, so that the rare exact case costs the common one nothing.
[[gnu::cold]] float FilterOutputExactCold(FilterState s, const FilterWeights& w);

// The same y0, bit for bit, mostly computed in double precision. The extended-precision
// recurrence is a chain of x87 operations and a division per sample; here the division is
// part of the weights, which do not depend on the past outputs, and the chain from y1 to y0 is
// one multiply and one subtraction.
//
// Why it is exact: both this sum and the extended one differ from the real value of the
// formula by less than `delta`, a bound worked out from the magnitudes of the terms (each
// double operation contributes at most 2^-53 of its operands, eight such contributions at the
// very most reach a term, and `delta` allows sixteen times more than that). When z − delta and
// z + delta round to the same float, every value between them does, the extended result
// among them. Only when a float's rounding boundary lies within delta, a few times in a
// million samples, is y0 worked out the extended way.
inline float FilterOutput(double x0, double x1, double x2, double y1, double y2,
                          const FilterWeights& w) {
    const double inputs = (2.0 * x1 + x0) + x2;
    const double y1Term = w.y1 * y1;
    const double z = (w.input * inputs - w.y2 * y2) - y1Term;

    const double inputMagnitude = (2.0 * std::fabs(x1) + std::fabs(x0)) + std::fabs(x2);
    const double magnitude = (w.input * inputMagnitude + std::fabs(y1Term)) +
                             (w.y2Bound * std::fabs(y2) + std::fabs(z));
    const double delta = magnitude * 0x1p-46;
    const float low = static_cast<float>(z - delta);
    const float high = static_cast<float>(z + delta);
    // z itself rounds to that float too; returning it keeps the bound off the y0 → y1 chain.
    if (std::bit_cast<std::uint32_t>(low) == std::bit_cast<std::uint32_t>(high)) [[likely]]
        return static_cast<float>(z);
    // Every argument holds a float's value exactly, so the conversions back lose nothing.
    return FilterOutputExactCold(FilterState{static_cast<float>(x0), static_cast<float>(x1),
                                             static_cast<float>(x2), 0.0f, static_cast<float>(y1),
                                             static_cast<float>(y2)},
                                 w);
}

// The limit as a minimum and a maximum, which compile to two instructions without branches.
inline float LimitFilterValueBranchless(float value) {
    return std::min(std::max(value, -120000.0f), 120000.0f);
}

// One tick with the weights of its cut-off and resonance already at hand.
template <class Io>
inline void FilterStepWeighed(FilterState& s, const Io& io, const FilterWeights& w) {
    s.x0 = static_cast<float>(io.In(0));
    s.y0 = FilterOutput(s.x0, s.x1, s.x2, s.y1, s.y2, w);

    s.y2 = s.y1;
    s.y1 = LimitFilterValue(s.y0);
    s.x2 = s.x1;
    s.x1 = LimitFilterValue(s.x0);

    io.SetMain(ClampSignal(static_cast<std::int32_t>(LimitFilterValue(s.y0))));
}

// n ticks with the same weights, audio[j] in and out[j] out, the state in registers meanwhile.
inline void FilterRunWeighed(FilterState& s, const SignalLevel* audio, SignalLevel* out, int n,
                             const FilterWeights& w) {
    // Floats' values, held as doubles. An input level is a 16-bit integer, which a float holds
    // exactly and which the limit never changes.
    double x0 = s.x0, x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
    float y0 = s.y0;
    for (int j = 0; j < n; ++j) {
        x0 = audio[j];
        y0 = FilterOutput(x0, x1, x2, y1, y2, w);
        const float limited = LimitFilterValueBranchless(y0);
        y2 = y1;
        y1 = limited;
        x2 = x1;
        x1 = x0;
        out[j] = ClampSignal(static_cast<std::int32_t>(limited));
    }
    s = FilterState{static_cast<float>(x0), static_cast<float>(x1), static_cast<float>(x2), y0,
                    static_cast<float>(y1), static_cast<float>(y2)};
}

inline SignalLevel FilterCutoff(SignalLevel in1, SignalLevel in2, SignalLevel in3) {
    return ClampControl(std::int32_t{in1} + in2 + in3);
}

template <class Io>
inline void FilterStep(FilterState& s, const Io& io) {
    const SignalLevel cutoff = FilterCutoff(io.In(1), io.In(2), io.In(3));
    FilterStepWeighed(s, io, WeighFilter(cutoff, ClampControl(io.In(4))));
}

inline void FilterTickInline(const CurrentModule& module) {
    FilterStep(*static_cast<FilterState*>(module.CurrentState), ContextIo{module});
}

void FilterTick(const CurrentModule& module);

}  // namespace corvane

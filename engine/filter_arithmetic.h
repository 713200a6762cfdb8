// The arithmetic of one filter tick: the extended-precision formula that defines the sample
// format, and a double-precision evaluation that gives the very same floats far faster.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "filter_state.h"

namespace corvane {

// The format's filter arithmetic is extended precision with a 64-bit significand, x87's; a
// long double of another size would round some samples' outputs the other way.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the filter needs long double with a 64-bit significand");

// y0 from the state's x0, x1, x2, y1, y2 exactly as the sample format defines it: in extended
// precision, in this order of operations, from the damping q and the interpolated tangents t
// and t2; y0 is this quotient rounded to float.
inline long double FilterQuotientExact(const FilterState& s, float q, float t, float t2) {
    using Wide = long double;
    const Wide k = 2.0L * q * t;
    Wide a = (2.0L * t2) * s.x1 + Wide{s.x0} * t2;
    a = a + Wide{s.x2} * t2;
    a = a - Wide{s.y1} * (2.0L * t2 - 2.0L);
    a = a - (1.0L - k + t2) * s.y2;
    const Wide b = (Wide{static_cast<float>(k)} + 1.0L) + t2;
    return a / b;
}

inline float FilterOutputExact(const FilterState& s, SignalLevel cutoff, SignalLevel resonance) {
    return static_cast<float>(FilterQuotientExact(
        s, FilterCoefficients.damping[resonance], FilterCoefficients.cutoff[cutoff].tangent,
        FilterCoefficients.cutoff[cutoff].tangentSquared));
}

// An out-of-line call, so that the rare exact case costs the common one nothing.
[[gnu::cold]] float FilterOutputExactCold(FilterState s, SignalLevel cutoff, SignalLevel resonance);

// The formula's terms divided by its denominator, for one cut-off and resonance level.
struct FilterWeights {
    double input;  // multiplies x0 + 2·x1 + x2
    double y1;     // multiplies y1
    double y2;     // multiplies y2
};

// The formula's parts for one cut-off and resonance level before its division: the factors of
// its numerator (x0 + 2·x1 + x2's, y1's and y2's) and the reciprocal of its denominator b.
struct FilterTerms {
    double input, y1, y2;
    double reciprocal;
};

inline FilterTerms FilterTermsOf(SignalLevel cutoff, SignalLevel resonance) {
    const float q = FilterCoefficients.damping[resonance];
    const float t = FilterCoefficients.cutoff[cutoff].tangent;
    const float t2 = FilterCoefficients.cutoff[cutoff].tangentSquared;
    const double k = 2.0 * q * t;  // exact: a product of floats
    // The denominator's k rounded to float, as the float product of 2q and t: one
    // multiplication where the double's product and its two conversions are three steps, on
    // the way from a moving cut-off to its weights. The same float: 2q is exact (a doubling),
    // the product of two floats is their real product rounded once to the nearest float (ties
    // to even, subnormals kept: the build flushes nothing to zero), and k holds that real
    // product exactly (2 × 24 significand bits fit in 53), which the conversion rounds once
    // the same way.
    const float roundedK = (2.0f * q) * t;
    return {t2, 2.0 * t2 - 2.0, (1.0 - k) + t2, 1.0 / ((static_cast<double>(roundedK) + 1.0) + t2)};
}

// The weights for one cut-off and resonance level: one division, by the denominator b.
inline FilterWeights WeighFilter(SignalLevel cutoff, SignalLevel resonance) {
    const FilterTerms f = FilterTermsOf(cutoff, resonance);
    return {f.input * f.reciprocal, f.y1 * f.reciprocal, f.y2 * f.reciprocal};
}

// The weights last worked out and the levels they are for. WeighFilter depends on the cut-off
// and resonance levels alone, so weights kept for the same two levels are the very ones it
// would give again: a filter whose levels move (a swept cut-off, a wired resonance) does its
// division only on the samples where one of them changes, which a slow sweep's level does every
// few dozen samples. The levels start at −1, which no limited level is.
struct WeighedLevels {
    SignalLevel cutoff = -1, resonance = -1;
    FilterWeights weights{};

    [[gnu::always_inline]] bool Holds(SignalLevel c, SignalLevel q) const {
        return c == cutoff && q == resonance;
    }
    // Keeps the weights of levels c and q, made of their terms, the very ones WeighFilter gives.
    [[gnu::always_inline]] void Keep(SignalLevel c, SignalLevel q, const FilterTerms& f) {
        cutoff = c;
        resonance = q;
        weights = {f.input * f.reciprocal, f.y1 * f.reciprocal, f.y2 * f.reciprocal};
    }

    [[gnu::always_inline]] const FilterWeights& For(SignalLevel c, SignalLevel q) {
        if (c != cutoff || q != resonance) {
            cutoff = c;
            resonance = q;
            weights = WeighFilter(c, q);
        }
        return weights;
    }
};

// The same y0 as the extended computation, bit for bit, mostly computed in double precision.
// The extended recurrence is a chain of x87 operations and a division per sample; here the
// division is part of the weights, which do not depend on the past outputs, and the chain from
// y1 to y0 is one multiply and one subtraction.
//
// FilterEstimate is z, the formula's value in double precision; FilterOutputFrom makes y0 of it.
[[gnu::always_inline]] inline double FilterEstimate(double x0, double x1, double x2, double y1,
                                                    double y2, const FilterWeights& w) {
    const double inputs = (2.0 * x1 + x0) + x2;
    return (w.input * inputs - w.y2 * y2) - w.y1 * y1;
}

// The same terms summed the other way round, for a filter whose weights (its cut-off moved by
// another filter's output) and input (another module's output of the same sample) come last:
// from either to z is one multiply, one addition and one subtraction, where FilterEstimate
// has the input pass two more additions. The same three products and two sums round, so the
// bound below holds for both.
[[gnu::always_inline]] inline double FilterEstimateLateWeights(double x0, double x1, double x2,
                                                               double y1, double y2,
                                                               const FilterWeights& w) {
    const double inputs = x0 + (2.0 * x1 + x2);
    return w.input * inputs - (w.y2 * y2 + w.y1 * y1);
}

// z from the formula's parts, the numerator summed first and multiplied by the reciprocal of b
// last, for a tick whose weights are being worked out on the same sample (its cut-off or
// resonance level has just changed): the weights wait for the division, and then each
// product for its weight, where this waits for the division only once its numerator is ready.
// Its terms are summed in FilterEstimateLateWeights' order. The bound below holds for it too:
// with u = 2^-53, B the real denominator and T as below, the numerator's factors are t2
// (exact), 2·t2 − 2 (one rounding) and (1 − k) + t2 (two, the first of 1 − k, at most
// 1 + k ≤ (1 + 2^-24)·B in size, B holding k rounded to float); the three products and the two
// sums add a rounding of their results each. So the computed numerator is within u·(4T + (1 +
// 2^-24)·|y2|)·B of the real one. b is within 2u·B of B (two sums of positive terms), its
// reciprocal within 3u of 1/B relatively, and the last product adds u·|z|: altogether |z − real| <
// u·(8T + (1 + 2^-24)·|y2|) + O(u²) < 9u·(T + |y2|), below the 8u·(T + 5|y2|) + u·|y2| < 2^-49·(T +
// 5|y2|) the argument allows FilterEstimate's z, so the bound keeps all of its sixteenfold slack.
// (Silence stays exact as there: a zero numerator times the positive reciprocal is +0.)
[[gnu::always_inline]] inline double FilterEstimateReciprocalLast(double x0, double x1, double x2,
                                                                  double y1, double y2,
                                                                  const FilterTerms& f) {
    const double inputs = x0 + (2.0 * x1 + x2);
    return (f.input * inputs - (f.y2 * y2 + f.y1 * y1)) * f.reciprocal;
}

// A bound on |z − e|, where e is the extended quotient, from the sizes of this state's own
// terms. Why it holds: let T = w.input·(|x0| + 2|x1| + |x2|) + |w.y1·y1| + |y2|, the sum of the
// sizes of the formula's terms divided by its denominator b ≥ 1 (the y2 weight is at most 1).
// - z: the input sum is exact (integers below 2^18); each weight is a few roundings of 2^-53
//   away from its real value relatively, except the y2 weight's numerator (1 − k) + t2, whose
//   subtraction can cancel, so that its error is up to 3·2^-53 absolutely, whatever its size;
//   the three products and two sums add at most 2^-53 of their operands each. Altogether
//   |z − real| < 8·2^-53·(T + 5|y2|).
// - e: the extended numerator and denominator are sums and products of the same terms, each
//   operation within 2^-64 of its operands; |e − real| < 16·2^-64·(T + 5|y2|) after the division.
// So |z − e| < 2^-49·(T + 5|y2|), and the bound below allows sixteen times that (2^-45) and
// reckons the magnitude in double, whose own rounding the slack covers. No product underflows:
// a subnormal float times the smallest weight stays far above the smallest double.
// When every input and past output is zero, so are z and e (exactly 0 both) and the bound.
inline double FilterErrorBound(double x0, double x1, double x2, double y1, double y2,
                               const FilterWeights& w) {
    const double inputs = (std::fabs(x0) + 2.0 * std::fabs(x1)) + std::fabs(x2);
    const double magnitude = (w.input * inputs + std::fabs(w.y1 * y1)) + 6.0 * std::fabs(y2);
    return magnitude * 0x1p-45;
}

// A bound on |z − e| for every state a filter can be in: its inputs are 16-bit levels (|x| at
// most 32768), its past outputs are limited to 120000, no input weight reaches 1 (t2 over a
// denominator of at least 1 + t2) and no y1 weight exceeds 2 in size (|2·t2 − 2| over the same
// denominator), so the magnitude FilterErrorBound reckons never exceeds 4·32768 + 2·120000 +
// 6·120000. Where this bound already settles the float, the state's own is not needed.
inline constexpr double AnyStateErrorBound = (4.0 * 32768.0 + 8.0 * 120000.0) * 0x1p-45;

[[gnu::always_inline]] inline bool RoundToOneFloat(double low, double high) {
    return std::bit_cast<std::uint32_t>(static_cast<float>(low)) ==
           std::bit_cast<std::uint32_t>(static_cast<float>(high));
}

// When z − delta and z + delta round to the same float, every value between them does, the
// extended result among them. Only when a float's rounding boundary lies within delta, a few
// times in a million samples, is y0 worked out the extended way. A loud filter's z is far from
// any boundary in most samples, and the bound for any state settles those in two additions;
// a quiet one's floats lie closer together, and its own bound, which shrinks with it, decides.
[[gnu::always_inline]] inline float FilterOutputFrom(double z, double x0, double x1, double x2,
                                                     double y1, double y2, const FilterWeights& w,
                                                     SignalLevel cutoff, SignalLevel resonance) {
    // z itself rounds to that float too; returning it keeps the bound off the y0 → y1 chain.
    if (RoundToOneFloat(z - AnyStateErrorBound, z + AnyStateErrorBound)) [[likely]]
        return static_cast<float>(z);
    const double delta = FilterErrorBound(x0, x1, x2, y1, y2, w);
    if (RoundToOneFloat(z - delta, z + delta)) return static_cast<float>(z);
    return FilterOutputExactCold(
        FilterState{static_cast<float>(x0), static_cast<float>(x1), static_cast<float>(x2), 0.0f,
                    static_cast<float>(y1), static_cast<float>(y2)},
        cutoff, resonance);
}

inline float FilterOutput(double x0, double x1, double x2, double y1, double y2,
                          const FilterWeights& w, SignalLevel cutoff, SignalLevel resonance) {
    return FilterOutputFrom(FilterEstimate(x0, x1, x2, y1, y2, w), x0, x1, x2, y1, y2, w, cutoff,
                            resonance);
}

// A filter's state while a loop runs it: the floats' values, held as doubles. The current input
// x0 is not kept: every tick sets x0 and x1 both to its input (a level, which the limit on the
// stored inputs never changes) and FilterInit starts both at 0, so x0 is always x1.
struct FilterRegisters {
    double x1, x2, y1, y2;
    float y0;

    FilterRegisters() = default;
    explicit FilterRegisters(const FilterState& s)
        : x1(s.x1), x2(s.x2), y1(s.y1), y2(s.y2), y0(s.y0) {}
    FilterState Stored() const {
        const float x1f = static_cast<float>(x1);
        return {
            x1f, x1f, static_cast<float>(x2), y0, static_cast<float>(y1), static_cast<float>(y2)};
    }
};

// The limit as a minimum and a maximum, which need no branches.
inline float LimitFilterValueBranchless(float value) {
    return std::min(std::max(value, -120000.0f), 120000.0f);
}

// How a tick sums the terms of z: FilterEstimate's order, whose y1 comes last (a filter on
// its own, whose weights hold still and whose input is ready long before), or
// FilterEstimateLateWeights' (a filter of a feedback group).
enum class EstimateOrder { PastOutputLast, WeightsLast };

// One tick on the registers from its estimate z of the input x0, however z was summed; returns
// the main output.
[[gnu::always_inline]] inline SignalLevel FilterTickFrom(FilterRegisters& r, double x0, double z,
                                                         const FilterWeights& w, SignalLevel cutoff,
                                                         SignalLevel resonance) {
    r.y0 = FilterOutputFrom(z, x0, r.x1, r.x2, r.y1, r.y2, w, cutoff, resonance);
    const float limited = LimitFilterValueBranchless(r.y0);
    r.y2 = r.y1;
    r.y1 = limited;
    r.x2 = r.x1;
    r.x1 = x0;
    // The level straight from the estimate skips two conversions, which counts where it is the
    // next filter's cut-off. Before the limit to the signal range it differs from y0's only
    // where the estimate lies within a float's rounding of an integer, y0 had to be worked out
    // the extended way, or the output is beyond the stored limit (and so both are beyond the
    // signal range). (|z| stays below 2^19: the state is limited and no weight exceeds 2.)
    // The first case is no rarity: a filter settled on a steady input's level keeps an
    // estimate a hair below it, every sample. The correction stays a branch (a select would
    // put both conversions on every sample's path), taken inline, without a call.
    const auto quick = static_cast<std::int32_t>(z);
    const auto level = static_cast<std::int32_t>(limited);
    if (quick != level && ClampSignal(quick) != ClampSignal(level)) [[unlikely]]
        return ClampSignal(level);
    return ClampSignal(quick);
}

// One tick on the registers; returns the main output. The input is a 16-bit level, which a
// float holds exactly and which the limit on the stored inputs never changes.
template <EstimateOrder Order = EstimateOrder::PastOutputLast>
[[gnu::always_inline]] inline SignalLevel FilterTickOn(FilterRegisters& r, SignalLevel audio,
                                                       const FilterWeights& w, SignalLevel cutoff,
                                                       SignalLevel resonance) {
    const double x0 = audio;
    const double z = Order == EstimateOrder::WeightsLast
                         ? FilterEstimateLateWeights(x0, r.x1, r.x2, r.y1, r.y2, w)
                         : FilterEstimate(x0, r.x1, r.x2, r.y1, r.y2, w);
    return FilterTickFrom(r, x0, z, w, cutoff, resonance);
}

// Silence stays silence. With x1, x2, y1 and y2 zero (of either sign) and an input of 0, the
// input sum (2·x1 + x0) + x2 is +0 (x0 is +0, and +0 plus any zero is +0), its product with the
// input weight (t2 over the denominator, never negative) is +0, and +0 minus any zero is +0, so
// z is +0 whatever the other weights (finite: the denominator is at least 1). The bound is 0 and
// both ends round to +0.0f, so y0 is +0 and the output level 0, whatever the cut-off and the
// resonance: the state is zero again, and so on. A filter or a feedback group of filters whose
// states are zero and whose audio from outside is 0 over a block is therefore silent over the
// whole block, and FilterTickOn need not run at all.
inline bool FilterStateSilent(const FilterState& s) {
    return s.x1 == 0.0f && s.x2 == 0.0f && s.y1 == 0.0f && s.y2 == 0.0f;
}

// The state after n ≥ 1 ticks of FilterTickOn with an input of 0 on a silent state, to the
// sign of each zero: the past values the first tick shifts down survive a single tick.
inline FilterState FilterStateAfterSilence(const FilterState& s, int n) {
    return {0.0f, 0.0f, n == 1 ? s.x1 : 0.0f, 0.0f, 0.0f, n == 1 ? s.y1 : 0.0f};
}

}  // namespace corvane

// The filter's double-precision output against the extended-precision computation that
// defines the sample format: they must agree bit for bit, above all where they nearly don't.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "lowpass_filter.h"

namespace corvane {
namespace {

constexpr int RunLength = 64;

std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

float FastOutput(const FilterState& s, SignalLevel cutoff, SignalLevel resonance) {
    return FilterOutput(s.x0, s.x1, s.x2, s.y1, s.y2, WeighFilter(cutoff, resonance), cutoff,
                        resonance);
}

// The same output from the estimate a group filter makes on the sample its levels change, the
// division last.
float FreshWeightsOutput(const FilterState& s, SignalLevel cutoff, SignalLevel resonance) {
    const double z = FilterEstimateReciprocalLast(s.x0, s.x1, s.x2, s.y1, s.y2,
                                                  FilterTermsOf(cutoff, resonance));
    return FilterOutputFrom(z, s.x0, s.x1, s.x2, s.y1, s.y2, WeighFilter(cutoff, resonance), cutoff,
                            resonance);
}

// States whose extended quotient lies so close to halfway between two floats that a plain
// double evaluation of the formula rounds to the other float (found by a search over random
// states; the last column is the extended result).
struct NearTie {
    SignalLevel cutoff, resonance;
    float x0, x1, x2, y1, y2;
    float y0;
};
constexpr NearTie NearTies[] = {
    {2818, 7550, 4040, 3212, 7940, 0x1.5ecep+7f, 0x1.6083p+8f, 0x1.66cb7ap-14f},
    {4734, 7967, 1495, 1523, 4983, -0x1.526ap-1f, -0x1.1f3ap-1f, 0x1.e96bdep-23f},
    {11664, 3309, -8565, 11033, -10559, 0x1.5c6122p+15f, 0x1.598fp+16f, 0x1.e36e1p+14f},
    {3252, 8663, 6764, 785, -10707, 0x1.a2d68ap+15f, 0x1.9a88p+16f, 0x1.3fc728p+11f},
    {8286, 7038, 3800, -10829, 6651, 0x1.195088p+15f, 0x1.7b91p+16f, -0x1.9ca43ep+13f},
    {9335, 3165, -5329, -11, -7436, 0x1.65aep+7f, 0x1.b68ep+7f, 0x1.250f16p-11f},
    {5021, 11965, 1492, -7676, -2235, 0x1.d3b8p+6f, 0x1.cf8cp+7f, 0x1.05fb3ap-2f},
    {5733, 4115, 5942, -8914, -5639, 0x1.75fp+0f, -0x1.95dfp+0f, -0x1.357086p-5f},
    {847, 3644, -2260, 2728, -7247, 0x1.78c23p+14f, 0x1.79c2p+15f, -0x1.97ec1ap-13f},
    {8756, 3958, 6280, 1823, 9224, -0x1.d01e7ap+16f, 0x1.86edp+16f, -0x1.e542e8p+17f},
    {1044, 8347, -4422, -10040, 5248, 0x1.c934p+7f, 0x1.5988p+8f, 0x1.bfceb8p+6f},
    {7495, 3760, 857, -6345, -3586, 0x1.953cp-2f, -0x1.3fd6p-1f, -0x1.9a9f86p+4f},
};

TEST(FilterArithmetic, NearTiesRoundAsTheExtendedComputationDoes) {
    FilterState unused;
    FilterInit(unused);
    for (const NearTie& c : NearTies) {
        const FilterWeights w = WeighFilter(c.cutoff, c.resonance);
        const FilterState s{c.x0, c.x1, c.x2, 0.0f, c.y1, c.y2};
        EXPECT_EQ(Bits(FilterOutputExact(s, c.cutoff, c.resonance)), Bits(c.y0)) << c.cutoff;
        EXPECT_EQ(Bits(FastOutput(s, c.cutoff, c.resonance)), Bits(c.y0)) << c.cutoff;
        EXPECT_EQ(Bits(FreshWeightsOutput(s, c.cutoff, c.resonance)), Bits(c.y0)) << c.cutoff;

        // A plain double evaluation gets these wrong, which is what makes them worth keeping.
        const double plain = (w.input * ((2.0 * s.x1 + s.x0) + s.x2) - w.y2 * s.y2) - w.y1 * s.y1;
        EXPECT_NE(Bits(static_cast<float>(plain)), Bits(c.y0)) << c.cutoff;
    }
}

// Random states over the whole range the engine can reach: 16-bit inputs, past outputs up to
// the limit and down to subnormal floats, zeros, every cut-off and resonance.
TEST(FilterArithmetic, RandomStatesMatchTheExtendedComputation) {
    FilterState unused;
    FilterInit(unused);
    std::mt19937_64 random(20261222);
    auto level = [&](int low, int high) {
        return static_cast<float>(std::uniform_int_distribution<int>(low, high)(random));
    };
    auto past = [&]() {
        switch (random() % 6) {
            case 0:
                return 0.0f;
            case 1:
                return (random() % 2 ? 1 : -1) * 120000.0f;
            case 2:
                return std::ldexp(level(-1 << 23, 1 << 23), -static_cast<int>(random() % 170));
            default:
                return std::uniform_real_distribution<float>(-120000.0f, 120000.0f)(random);
        }
    };
    for (int i = 0; i < 2000000; ++i) {
        const auto cutoff = static_cast<SignalLevel>(level(0, FullScale));
        const auto resonance = static_cast<SignalLevel>(level(0, FullScale));
        const bool wide = random() % 8 == 0;
        const int reach = wide ? 32768 : FullScale;
        const FilterState s{level(-reach, reach - 1),
                            level(-reach, reach - 1),
                            level(-reach, reach - 1),
                            0.0f,
                            past(),
                            past()};
        const float exact = FilterOutputExact(s, cutoff, resonance);
        ASSERT_TRUE(Bits(FastOutput(s, cutoff, resonance)) == Bits(exact) &&
                    Bits(FreshWeightsOutput(s, cutoff, resonance)) == Bits(exact))
            << "x " << s.x0 << ' ' << s.x1 << ' ' << s.x2 << " y " << std::hexfloat << s.y1 << ' '
            << s.y2 << " cut-off " << cutoff << " resonance " << resonance;
    }
}

// The bound holds where the argument says it does, state by state: the double estimate lies
// within it of the extended quotient, for loud states, quiet ones and ones made of subnormals.
TEST(FilterArithmetic, ErrorBoundCoversTheEstimatesDistanceFromTheExtendedQuotient) {
    FilterState unused;
    FilterInit(unused);
    std::mt19937_64 random(20270105);
    auto input = [&]() -> float {
        switch (random() % 4) {
            case 0:
                return 0.0f;
            case 1:
                return static_cast<float>(static_cast<int>(random() % 7) - 3);
            default:
                return static_cast<float>(static_cast<int>(random() % 65536) - 32768);
        }
    };
    auto past = [&]() -> float {
        if (random() % 5 == 0) return 0.0f;
        const float mantissa = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
        return std::max(
            -120000.0f,
            std::min(120000.0f, std::ldexp(mantissa, 17 - static_cast<int>(random() % 170))));
    };
    for (int i = 0; i < 1000000; ++i) {
        const auto cutoff = static_cast<SignalLevel>(random() % (FullScale + 1));
        const auto resonance = static_cast<SignalLevel>(random() % (FullScale + 1));
        const FilterState s{input(), input(), input(), 0.0f, past(), past()};
        const FilterWeights w = WeighFilter(cutoff, resonance);
        const double z = FilterEstimate(s.x0, s.x1, s.x2, s.y1, s.y2, w);
        const double delta = FilterErrorBound(s.x0, s.x1, s.x2, s.y1, s.y2, w);
        const long double exact = FilterQuotientExact(
            s, FilterCoefficients.damping[resonance], FilterCoefficients.cutoff[cutoff].tangent,
            FilterCoefficients.cutoff[cutoff].tangentSquared);
        const double fresh = FilterEstimateReciprocalLast(s.x0, s.x1, s.x2, s.y1, s.y2,
                                                          FilterTermsOf(cutoff, resonance));
        ASSERT_LE(std::fabs(static_cast<long double>(z) - exact), static_cast<long double>(delta))
            << "x " << s.x0 << ' ' << s.x1 << ' ' << s.x2 << " y " << std::hexfloat << s.y1 << ' '
            << s.y2 << " cut-off " << cutoff << " resonance " << resonance;
        ASSERT_LE(std::fabs(static_cast<long double>(fresh) - exact),
                  static_cast<long double>(delta))
            << "division last: x " << s.x0 << ' ' << s.x1 << ' ' << s.x2 << " y " << std::hexfloat
            << s.y1 << ' ' << s.y2 << " cut-off " << cutoff << " resonance " << resonance;
        ASSERT_EQ(Bits(FastOutput(s, cutoff, resonance)), Bits(static_cast<float>(exact)));
    }
}

// The weights round the formula's k = 2·q·t to float by a float multiplication instead of the
// double product's conversion: the very same weights, for every cut-off level against
// resonances across the range (every level at both ends, where the damping is largest and
// where it vanishes, and every 37th between).
TEST(FilterArithmetic, WeightsRoundTheDampingTermAsTheFormulaDoes) {
    FilterState unused;
    FilterInit(unused);
    auto same = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    for (int resonance = 0; resonance <= FullScale;
         resonance += resonance < 100 || resonance >= FullScale - 100 ? 1 : 37) {
        const float q = FilterCoefficients.damping[resonance];
        for (int cutoff = 0; cutoff <= FullScale; ++cutoff) {
            const float t = FilterCoefficients.cutoff[cutoff].tangent;
            const double t2 = FilterCoefficients.cutoff[cutoff].tangentSquared;
            const double k = 2.0 * q * t;
            const double reciprocal =
                1.0 / ((static_cast<double>(static_cast<float>(k)) + 1.0) + t2);
            const FilterWeights w =
                WeighFilter(static_cast<SignalLevel>(cutoff), static_cast<SignalLevel>(resonance));
            ASSERT_TRUE(same(w.input, t2 * reciprocal) &&
                        same(w.y1, (2.0 * t2 - 2.0) * reciprocal) &&
                        same(w.y2, ((1.0 - k) + t2) * reciprocal))
                << "cut-off " << cutoff << " resonance " << resonance;
        }
    }
}

// The bound comes from the state's own size, not the largest one possible: silence is exact
// (a zero bound, a zero output), and a filter ringing down to silence after a single click
// keeps to the double path however small its outputs get, as it does while it is loud.
TEST(FilterArithmetic, QuietStatesKeepToTheDoublePath) {
    const FilterWeights silentWeights = WeighFilter(6900, 6000);
    EXPECT_EQ(FilterErrorBound(0, 0, 0, 0, 0, silentWeights), 0.0);
    EXPECT_EQ(Bits(FastOutput(FilterState{}, 6900, 6000)), Bits(0.0f));

    for (const SignalLevel resonance : {0, 6000, 11000}) {
        for (const SignalLevel cutoff : {0, 4500, 9000, 12000}) {
            const FilterWeights w = WeighFilter(cutoff, resonance);
            FilterRegisters r(FilterState{});
            int exactCases = 0, samples = 0;
            for (; samples < 200000 && (samples < 2 || r.y1 != 0.0 || r.y2 != 0.0); ++samples) {
                const double x0 = samples == 0 ? 12000.0 : 0.0;
                const double z = FilterEstimate(x0, r.x1, r.x2, r.y1, r.y2, w);
                const double delta = FilterErrorBound(x0, r.x1, r.x2, r.y1, r.y2, w);
                if (Bits(static_cast<float>(z - delta)) != Bits(static_cast<float>(z + delta)))
                    ++exactCases;
                FilterTickOn(r, static_cast<SignalLevel>(x0), w, cutoff, resonance);
            }
            EXPECT_LE(exactCases * 1000, samples)
                << "cut-off " << cutoff << " resonance " << resonance << ": " << exactCases
                << " of " << samples << " samples needed the extended formula";
        }
    }
}

// A silent state's shortcut against the ticks themselves, to the sign of every zero: states
// zero of either sign (a filter ringing down can reach -0), one tick and several, at the
// cut-offs and resonances where the weights are largest and smallest.
TEST(FilterArithmetic, SilenceSkipsTicksToTheSameState) {
    const float zeros[] = {0.0f, -0.0f};
    for (const SignalLevel resonance : {0, 6000, 12000}) {
        for (const SignalLevel cutoff : {0, 1, 6900, 12000}) {
            const FilterWeights w = WeighFilter(cutoff, resonance);
            for (int signs = 0; signs < 16; ++signs) {
                const FilterState start{0.0f, zeros[signs & 1],        zeros[(signs >> 1) & 1],
                                        0.0f, zeros[(signs >> 2) & 1], zeros[(signs >> 3) & 1]};
                ASSERT_TRUE(FilterStateSilent(start));
                FilterRegisters r(start);
                for (int n = 1; n <= 3; ++n) {
                    ASSERT_EQ(FilterTickOn(r, 0, w, cutoff, resonance), 0);
                    const FilterState ticked = r.Stored(),
                                      skipped = FilterStateAfterSilence(start, n);
                    int k = 0;
                    for (float FilterState::*value :
                         {&FilterState::x0, &FilterState::x1, &FilterState::x2, &FilterState::y0,
                          &FilterState::y1, &FilterState::y2}) {
                        ASSERT_EQ(Bits(ticked.*value), Bits(skipped.*value))
                            << cutoff << ' ' << resonance << ' ' << signs << ' ' << n << ' ' << k;
                        ++k;
                    }
                }
            }
        }
    }
    // The smallest state that is not silence is not taken for it.
    EXPECT_FALSE(FilterStateSilent(FilterState{0, 0, 0, 0, 0, 0x1p-149f}));
    EXPECT_FALSE(FilterStateSilent(FilterState{0, 0, 0, 0, -0x1p-149f, 0}));
}

// A run through the block loop's steady path against ticks computed the extended way, for
// resonances up to none at all, where the stored outputs ride on their limit.
TEST(FilterArithmetic, WeighedRunFollowsTheExtendedTicks) {
    for (const SignalLevel resonance : {0, 6000, 7757, 11990, 12000}) {
        for (const SignalLevel cutoff : {0, 3000, 6900, 11000, 12000}) {
            FilterState fast, exact;
            FilterInit(fast);
            FilterInit(exact);
            SignalLevel audio[RunLength], out[RunLength];
            int phase = 0;
            for (int block = 0; block < 200; ++block) {
                for (SignalLevel& a : audio) {
                    phase = (phase + 397) % 24000;
                    a = static_cast<SignalLevel>(block < 100 ? phase - 12000 : 0);
                }
                FilterRunSteady(fast, audio, out, RunLength, cutoff, resonance);
                for (int j = 0; j < RunLength; ++j) {
                    exact.x0 = audio[j];
                    exact.y0 = FilterOutputExact(exact, cutoff, resonance);
                    exact.y2 = exact.y1;
                    exact.y1 = LimitFilterValue(exact.y0);
                    exact.x2 = exact.x1;
                    exact.x1 = LimitFilterValue(exact.x0);
                    ASSERT_EQ(out[j], ClampSignal(static_cast<std::int32_t>(exact.y1)))
                        << cutoff << ' ' << resonance << ' ' << block << ' ' << j;
                }
                ASSERT_EQ(Bits(fast.y0), Bits(exact.y0));
                ASSERT_EQ(Bits(fast.y1), Bits(exact.y1));
                ASSERT_EQ(Bits(fast.y2), Bits(exact.y2));
                ASSERT_EQ(Bits(fast.x1), Bits(exact.x1));
                ASSERT_EQ(Bits(fast.x2), Bits(exact.x2));
            }
        }
    }
}

}  // namespace
}  // namespace corvane

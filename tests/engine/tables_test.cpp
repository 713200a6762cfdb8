// The waveform and per-semitone tables against their defining rules and telling values.
#include <gtest/gtest.h>

#include <cmath>

#include "oscillator.h"
#include "pitch_tables.h"
#include "wave_tables.h"

namespace corvane {
namespace {

struct TableRow {
    const char* name;
    int table;  // waveform code
    int entry;
    SignalLevel expected;
};

class WaveTableTest : public ::testing::TestWithParam<TableRow> {
  protected:
    static void SetUpTestSuite() { BuildWaveTables(); }
};

TEST_P(WaveTableTest, HoldsTellingValue) {
    const TableRow& row = GetParam();
    EXPECT_EQ(WaveTable[row.table * WaveTableLength + row.entry], row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    TellingEntries, WaveTableTest,
    ::testing::Values(TableRow{"saw0", 0, 0, 12000}, TableRow{"saw1", 0, 1, 11995},
                      TableRow{"saw2", 0, 2, 11991}, TableRow{"saw1348", 0, 1348, 6002},
                      TableRow{"saw2696", 0, 2696, 4}, TableRow{"saw2697", 0, 2697, 0},
                      TableRow{"saw2698", 0, 2698, -4}, TableRow{"saw5393", 0, 5393, -11995},
                      TableRow{"sine0", 1, 0, 0}, TableRow{"sine1", 1, 1, 13},
                      TableRow{"sine2", 1, 2, 27}, TableRow{"sine1338", 1, 1338, 11999},
                      TableRow{"sine1359", 1, 1359, 11999}, TableRow{"sine2696", 1, 2696, 13},
                      TableRow{"sine2697", 1, 2697, 0}, TableRow{"sine2698", 1, 2698, -13},
                      TableRow{"sine4035", 1, 4035, -11999}, TableRow{"sine5393", 1, 5393, -13},
                      TableRow{"tri1", 2, 1, 8}, TableRow{"tri1347", 2, 1347, 11986},
                      TableRow{"tri1348", 2, 1348, 11995}, TableRow{"tri2696", 2, 2696, 0},
                      TableRow{"tri2697", 2, 2697, -8}, TableRow{"tri4044", 2, 4044, -11995},
                      TableRow{"tri4045", 2, 4045, -12004}, TableRow{"tri5393", 2, 5393, -8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveTables, ExtremesAreThoseOfTheReferenceBuild) {
    BuildWaveTables();
    auto range = [](int table) {
        const SignalLevel* t = WaveTable + table * WaveTableLength;
        return std::pair{*std::min_element(t, t + WaveTableLength),
                         *std::max_element(t, t + WaveTableLength)};
    };
    EXPECT_EQ(range(0), (std::pair<SignalLevel, SignalLevel>{-11995, 12000}));
    EXPECT_EQ(range(1), (std::pair<SignalLevel, SignalLevel>{-11999, 11999}));
    EXPECT_EQ(range(2), (std::pair<SignalLevel, SignalLevel>{-12004, 11995}));
}

TEST(PitchIncrementTable, FollowsRoundedPowerRule) {
    for (int n = 0; n < SemitoneTableLength; ++n)
        EXPECT_EQ(PitchIncrementTable[n], std::lround(1000.0 * std::pow(2.0, n / 12.0))) << n;
    EXPECT_EQ(PitchIncrementTable[69], 53817);
    EXPECT_EQ(PitchIncrementTable[121], 1084890);
}

// The look-up the sample loop takes for a moving pitch against the rule it stands for, at every
// pitch level and at sums beyond the limits on either side, which both must limit alike.
TEST(PitchIncrementTable, LookUpGivesTheRulesIncrementForEverySum) {
    for (int pitch = 0; pitch <= FullScale; ++pitch)
        ASSERT_EQ(IncrementByPitch[pitch], IncrementForPitch(pitch)) << "pitch " << pitch;
    struct PitchInputs {
        std::int32_t sum;
        std::int32_t PitchSum() const { return sum; }
    };
    for (std::int32_t sum = -3 * FullScale; sum <= 3 * FullScale; sum += 7)
        ASSERT_EQ(OscillatorIncrement(PitchInputs{sum}), IncrementForPitch(sum)) << "sum " << sum;
}

// A steady oscillator into a File dump steps four phases by four increments each, with one
// subtraction for the modulus: that needs four of the highest increment below one cycle.
TEST(PitchIncrementTable, FourOfTheHighestIncrementStayWithinOneCycle) {
    EXPECT_LT(4 * IncrementForPitch(FullScale), WaveTableLength * 1000);
    EXPECT_EQ(IncrementForPitch(3 * FullScale), IncrementForPitch(FullScale));
}

TEST(FilterTables, FollowTangentRuleToTheNearestFloat) {
    for (int n = 0; n < SemitoneTableLength; ++n) {
        const double hz = 440.0 * std::pow(2.0, (n - 69) / 12.0);
        const double tangent = std::tan(M_PI * hz / 44100.0);
        const float nearest = static_cast<float>(tangent);
        // The stored table keeps entry 35 one unit in the last place low.
        const float expected = n == 35 ? std::nextafter(nearest, 0.0f) : nearest;
        EXPECT_EQ(FilterTanTable[n], expected) << n;
        EXPECT_EQ(FilterTanSquaredTable[n], static_cast<float>(tangent * tangent)) << n;
    }
    EXPECT_FLOAT_EQ(FilterTanTable[35], 0.00439793104f);
    EXPECT_FLOAT_EQ(FilterTanTable[69], 0.0313549563f);
    EXPECT_FLOAT_EQ(FilterTanSquaredTable[120], 0.460867792f);
}

}  // namespace
}  // namespace corvane

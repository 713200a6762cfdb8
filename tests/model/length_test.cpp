// Tests of the render length rules and the length an envelope suggests.
#include "editor/model/length.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(Length, TypedLengths) {
    struct Case {
        const char* text;
        LengthUnit unit;
        // Empty means the text is refused, which differs from a count of 0: "0.4" samples is above
        // zero, so it is accepted and rounds to 0, while "0" is refused.
        std::optional<std::int32_t> count;
    };
    const auto s = LengthUnit::Seconds;
    const auto n = LengthUnit::Samples;
    // Seconds are multiplied by 44100, so 48695 gives 2147449500, but 48696 would give 2147493600,
    // past the 32-bit maximum. Halves round to the even count: 1000.5 becomes 1000 and 1001.5
    // becomes 1002.
    const Case cases[] = {
        {"2", s, 88200},          {"88200", n, 88200}, {"0.5", s, 22050},
        {" 1000.5 ", n, 1000},    {"1001.5", n, 1002}, {"0.4", n, 0},
        {"48695", s, 2147449500}, {"48696", s, {}},    {"2147483647", n, 2147483647},
        {"2147483648", n, {}},    {"0", s, {}},        {"-3", s, {}},
        {"abc", s, {}},           {"", s, {}},         {"1e400", n, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSampleLength(c.text, c.unit), c.count) << '"' << c.text << '"';
}

// The longest length the range text names is taken; a hundredth more is not.
TEST(Length, RangeTextNamesTheLongestLength) {
    const std::string seconds = SampleLengthRangeText(LengthUnit::Seconds);
    EXPECT_EQ(seconds, "Sample length: a number of seconds above 0, up to 48695.77");
    // Taking the number from the message itself ties the advertised limit to what the parser
    // accepts.
    const std::string longest = seconds.substr(seconds.rfind(' ') + 1);
    EXPECT_TRUE(ParseSampleLength(longest, LengthUnit::Seconds));
    // 48695.77 s is 2147483457 samples and still fits; 48695.78 s is 2147483898 and does not.
    EXPECT_FALSE(ParseSampleLength(std::to_string(std::stod(longest) + 0.01), LengthUnit::Seconds));
    EXPECT_EQ(SampleLengthRangeText(LengthUnit::Samples),
              "Sample length: a number of samples above 0, up to 2147483647");
}

TEST(Length, DefaultIsTheLongestEnvelope) {
    Patch patch = EmptyPatch();
    // Without an envelope there is no length to suggest, so the text is empty rather than "0".
    EXPECT_EQ(DefaultSampleLength(patch), std::nullopt);
    EXPECT_EQ(DefaultSampleLengthText(patch), "");

    PlaceModule(patch, 0, kEnvelopeGenerator);  // 8 steps of 100 ms
    patch[0].Params[kEnvStepCount] = 3;
    patch[0].Params[kEnvFirstTime] = 1000;  // 1 + 0.1 + 0.4 = 1.5 s
    patch[0].Params[kEnvFirstTime + 2] = 400;
    patch[0].Params[kEnvFirstTime + 3] = 9999;  // beyond the step count
    PlaceModule(patch, 6, kEnvelopeGenerator);
    patch[6].Params[kEnvStepCount] = 2;
    patch[6].Params[kEnvFirstTime] = 2000;
    patch[6].Params[kEnvFirstTime + 1] = 250;  // 2.25 s
    EXPECT_EQ(DefaultSampleLength(patch), 2.25);
    EXPECT_EQ(DefaultSampleLengthText(patch), "2.25");

    patch[6].Params[kEnvFirstTime] = 100;
    patch[6].Params[kEnvFirstTime + 1] = 200;
    // A step count of 0 takes this envelope out of the comparison although its step times remain,
    // leaving 100 + 200 ms from cell 6.
    patch[0].Params[kEnvStepCount] = 0;
    EXPECT_EQ(DefaultSampleLengthText(patch), "0.3");

    patch[6].Params[kEnvStepCount] = 0;
    EXPECT_EQ(DefaultSampleLength(patch), std::nullopt);
}

}  // namespace
}  // namespace corvane

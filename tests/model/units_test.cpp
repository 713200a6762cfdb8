// Tests of the display units, the unit lists and the typed-value logic.
#include "editor/model/units.h"

#include <gtest/gtest.h>

#include "editor/model/catalogue.h"

namespace corvane {
namespace {

// Pins the conversions between slider levels, the numbers shown in each unit and the text typed by
// a user. Levels are the integers a slider holds, and every other unit is a view of them, so the
// tests convert outwards, back again, and then through ApplyTypedValue, which parses, limits,
// rounds and rewrites the text in one go. The readings fix the scales: 100 levels a semitone, 1000
// a volt, 120 a percent, and zeta falling from 2 at level 0 to 1 at 6000. An empty or unknown unit
// reads as 0.
TEST(Units, LevelReadings) {
    struct Case {
        double level;
        const char* unit;
        double value;
    };
    const Case cases[] = {
        {6900, "fast Hz", 440.0}, {0, "fast Hz", 8.176},     {12000, "fast Hz", 8372.018},
        {6000, "percent", 50.0},  {6000, "zeta", 1.0},       {0, "zeta", 2.0},
        {6000, "volts", 6.0},     {6000, "semitones", 60.0}, {6000, "amp factor", 50.0},
        {1000, "slow Hz", 8.176}, {1000, "b.p.m.", 122.637}, {-250, "msec", -250.0},
        {123, "units", 123.0},    {6000, "", 0.0},           {6000, "furlongs", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LevelToUnit(c.level, c.unit), c.value) << c.level << " " << c.unit;
}

// Converts a level to its displayed value and back, so a unit whose two directions disagree fails
// here. The levels take in both signs, zero, its neighbour 1 and the odd value 4321, which a
// coarse rounding would not bring back.
TEST(Units, EveryUnitReadsBackItsLevel) {
    for (const char* unit : kUnitNames)
        for (int level : {-12000, -4321, 0, 1, 6900, 11999}) {
            if (std::string(unit) == "fast Hz" && level < 0) continue;  // no negative frequency
            double value = LevelToUnit(level, unit);
            // Three decimals lose at most half a thousandth of the unit: 3 levels of "zeta"
            // (6000 levels a unit), less than half a level for the others.
            double tolerance = std::string(unit) == "zeta" ? 3.0 : 0.5;
            EXPECT_NEAR(UnitToLevel(value, unit), level, tolerance) << unit << " " << level;
        }
}

// The order within each list matters as much as its contents, because a unit is referred to by its
// position: on the oscillator's input 1, position 1 is semitones. Inserting a unit in the middle
// would change what the later positions mean.
TEST(Units, UnitLists) {
    EXPECT_EQ(ValueInput(kOscillator, 1)->Units,
              (std::vector<std::string>{"fast Hz", "semitones", "volts", "units"}));
    EXPECT_EQ(ValueInput(kOscillator, 2)->Units,
              (std::vector<std::string>{"semitones", "volts", "units"}));
    EXPECT_EQ(ValueInput(kOscillator, 4)->Units,
              (std::vector<std::string>{"percent", "volts", "units"}));
    EXPECT_EQ(ValueInput(kLowPassFilter, 5)->Units,
              (std::vector<std::string>{"zeta", "volts", "units"}));
    // This input takes negative levels as well, so its slider starts below zero.
    EXPECT_EQ(ValueInput(kLowPassFilter, 3)->SliderMin, -12000);
    EXPECT_EQ(EnvelopeLevelInput().Units.size(), 10u);
    EXPECT_EQ(EnvelopeLevelInput().Units[8], "volts");  // the default level-unit position
    EXPECT_TRUE(EnvelopeLevelInput().Reversed());
    for (auto [type, slot] : {std::pair<int, int>{kOscillator, 5},
                              {kLowPassFilter, 1},
                              {kEnvelopeGenerator, 1},
                              {kFileDump, 1}})
        EXPECT_EQ(InputStyleOf(type, slot), InputStyle::Assertion) << type << " " << slot;
}

// ApplyTypedValue changes the slider and returns the text to show, which is worked out again from
// the stored level. The text has a leading space where a minus sign would stand.
TEST(Units, TypedValues) {
    struct Case {
        const char* name;
        SliderValue slider;
        const char* unit;
        const char* typed;
        int level;
        const char* text;
    };
    // The sliders are given as two bounds and a value. The starting value 3000 is no case's
    // expected level, so a call that leaves the slider alone cannot pass.
    const SliderValue frequency{0, 12000, 3000};
    const SliderValue mod{-12000, 12000, 3000};
    // Typed 1.234 semitones is 123.4 levels, stored as 123 and shown as 1.23. Typed 15 volts is
    // 15000 levels, cut to 12000 and shown as 12. Halves go to the even level: 100.5 gives 100 but
    // 101.5 gives 102. Zero hertz has no logarithm and ends at level 8, which reads 8.214.
    const Case cases[] = {
        {"440 Hz", frequency, "fast Hz", "440", 6900, " 440"},
        {"msec limited before conversion", frequency, "msec", "20000", 12000, " 12000"},
        {"units limited", frequency, "units", "20000", 12000, " 12000"},
        {"volts limited by the slider", frequency, "volts", "15", 12000, " 12"},
        {"negative on a pitch", frequency, "semitones", "-5", 0, " 0"},
        {"negative on a modulation", mod, "semitones", "-5", -500, "-5"},
        {"rounded level, redone text", mod, " semitones ", " 1.234 ", 123, " 1.23"},
        {"half to even", mod, "units", "100.5", 100, " 100"},
        {"half to even, odd", mod, "units", "101.5", 102, " 102"},
        {"no logarithm", frequency, "fast Hz", "0", 8, " 8.214"},
        {"no unit", mod, "", "55", 0, " 0"},
    };
    for (const Case& c : cases) {
        SliderValue slider = c.slider;
        std::optional<std::string> text = ApplyTypedValue(slider, c.unit, c.typed);
        // Stops the test when nothing was returned, since the text is dereferenced below.
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(slider.Value, c.level) << c.name;
        EXPECT_EQ(*text, c.text) << c.name;
    }
}

// A refused text returns nothing and must leave the level as it was. A decimal comma counts as no
// number, as do empty and blank texts.
TEST(Units, NotANumberChangesNothing) {
    for (const char* typed : {"", "abc", "1,5", "  "}) {
        SliderValue slider{0, 12000, 4321};
        EXPECT_FALSE(ApplyTypedValue(slider, "units", typed)) << typed;
        EXPECT_EQ(slider.Value, 4321);
    }
}

// The first bound is the larger one here, so limiting has to work with the bounds in falling
// order: -20 volts is -20000 levels and stops at -12000. The second entry reuses the slider and
// shows that it can leave the bound again.
TEST(Units, ReversedSliderLimitsToItsBounds) {
    SliderValue slider{12000, -12000, 0};
    EXPECT_EQ(ApplyTypedValueReversed(slider, "volts", "-20"), "-12");
    EXPECT_EQ(slider.Value, -12000);
    EXPECT_EQ(ApplyTypedValueReversed(slider, "volts", "3.5"), " 3.5");
    EXPECT_EQ(slider.Value, 3500);
}

// Only the text is redone when the unit changes. Going to volts and back gives the same semitones
// because each text comes from the level, not from the previous text.
TEST(Units, ChangingTheUnitKeepsTheLevel) {
    SliderValue slider{-12000, 12000, 1234};
    EXPECT_EQ(RefreshValueText(slider, "semitones"), " 12.34");
    EXPECT_EQ(RefreshValueText(slider, "volts"), " 1.234");
    EXPECT_EQ(RefreshValueText(slider, "semitones"), " 12.34");
    EXPECT_EQ(slider.Value, 1234);
}

// Notes exist only on display: they come after the stored units, at position 4 here, and map back
// to semitones at position 1. Other positions pass through unchanged, even when notes are asked
// for.
TEST(Units, NotesShowAPitchAndStoreSemitones) {
    const ValueInputInfo frequency = *ValueInput(kOscillator, 1);
    const ValueInputInfo cutOff = *ValueInput(kLowPassFilter, 2);
    EXPECT_EQ(DisplayUnits(frequency),
              (std::vector<std::string>{"fast Hz", "semitones", "volts", "units", "notes"}));
    EXPECT_EQ(DisplayUnits(cutOff).back(), "notes");
    // Offsets, the pulse width, the resonance and the envelope's levels are no notes.
    for (const ValueInputInfo& other : {*ValueInput(kOscillator, 2), *ValueInput(kOscillator, 4),
                                        *ValueInput(kLowPassFilter, 5), EnvelopeLevelInput()})
        EXPECT_EQ(DisplayUnits(other), other.Units);

    // Chosen, notes are stored as semitones, and shown as notes again only when asked to.
    EXPECT_EQ(StoredUnitPosition(frequency, 4), 1);
    EXPECT_EQ(StoredUnitPosition(frequency, 2), 2);
    EXPECT_EQ(DisplayUnitPosition(frequency, 1, true), 4);
    EXPECT_EQ(DisplayUnitPosition(frequency, 1, false), 1);
    EXPECT_EQ(DisplayUnitPosition(frequency, 0, true), 0);

    struct Case {
        int level;
        const char* text;
    };
    // A note's level is 100 times (octave + 1) * 12 plus its step above C, so A4 is (5 * 12 + 9) *
    // 100 = 6900. The rest is told in cents from the nearest note, and halfway goes to the upper
    // one: 6950 is A#4 -50c.
    const Case cases[] = {{6900, "A4"},     {6000, "C4"},       {4900, "C#3"},
                          {0, "C-1"},       {12000, "C9"},      {6912, "A4 +12c"},
                          {6897, "A4 -3c"}, {6950, "A#4 -50c"}, {2300, "B0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(NoteText(c.level), c.text) << c.level;
        EXPECT_EQ(ParseNoteText(c.text), c.level) << c.text;
    }
    SliderValue slider{0, 12000, 0};
    EXPECT_EQ(ApplyTypedValue(slider, "notes", " a4 "), "A4");
    EXPECT_EQ(slider.Value, 6900);
    EXPECT_EQ(RefreshValueText(slider, "semitones"), " 69");  // what the project then holds
    // Flats are understood but shown as sharps: Bb2 is 4600, and 25 cents more makes 4625.
    EXPECT_EQ(ApplyTypedValue(slider, "notes", "Bb2 +25c"), "A#2 +25c");
    EXPECT_EQ(slider.Value, 4625);
    EXPECT_EQ(ApplyTypedValue(slider, "notes", "C12"), "C9");  // limited to the slider
    // Refused are an unknown letter, a missing octave, cents without a sign or a number, a bare
    // number and an octave of too many digits.
    for (const char* typed : {"", "H4", "A", "A4 12", "A4 +x", "440", "A4444"}) {
        SliderValue kept{0, 12000, 4321};
        EXPECT_FALSE(ApplyTypedValue(kept, "notes", typed)) << typed;
        EXPECT_EQ(kept.Value, 4321);
    }
}

TEST(Units, EveryUnitSaysWhatItMeans) {
    for (const char* unit : kUnitNames) EXPECT_FALSE(UnitMeaning(unit).empty()) << unit;
    EXPECT_NE(UnitMeaning("fast Hz").find("6900 units is 440 Hz"), std::string::npos);
    EXPECT_NE(UnitMeaning("zeta").find("0.5"), std::string::npos);
    EXPECT_FALSE(UnitMeaning(kNotesUnitName).empty());
    EXPECT_TRUE(UnitMeaning("furlongs").empty());
}

// The range said below "Invalid number entered": smaller value first, whichever way the slider
// or the unit runs; a unit the table lacks gives levels.
TEST(Units, ValueRangeTexts) {
    // Zeta falls as the level rises, so its smaller value comes from the upper bound. For b.p.m.,
    // 12000 levels are 12 * 122.637 = 1471.644. Spaces around the unit are ignored.
    struct Case {
        SliderValue slider;
        const char* unit;
        const char* text;
    } cases[] = {
        {{0, 12000, 0}, " fast Hz ", "F: a number from 8.176 to 8372.018 fast Hz"},
        {{12000, -12000, 0}, "volts", "F: a number from -12 to 12 volts"},
        {{0, 12000, 0}, "zeta", "F: a number from 0 to 2 zeta"},
        {{12000, -12000, 0}, "b.p.m.", "F: a number from -1471.644 to 1471.644 b.p.m."},
        {{0, 12000, 0}, "", "F: a number from 0 to 12000 units"},
        {{0, 12000, 0}, "parsecs", "F: a number from 0 to 12000 units"},
        {{0, 12000, 0}, "notes", "F: a note from C-1 to C9, such as A4 or C#3 -20c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueRangeText("F", c.slider, c.unit), c.text) << '"' << c.unit << '"';
}

}  // namespace
}  // namespace corvane

// Display units of input levels: conversions both ways, the units each input offers, and the
// logic of a value row (slider, unit list, value text) without any widget.
#include "editor/model/units.h"

#include <algorithm>
#include <cmath>

#include "editor/model/catalogue.h"
#include "editor/model/number_text.h"

namespace corvane {
namespace {

// Each unit's two conversions, in list order: level to value and value to level.
struct UnitConversion {
    // This is the name the lookup compares exactly, so it must match the unit names the lists
    // offer, letter for letter.
    const char* Name;
    // Plain function pointers suffice because the lambdas in the table capture nothing, which also
    // lets the table be constexpr.
    double (*ToValue)(double level);
    double (*ToLevel)(double value);
};

// The two functions of a row must stay inverses, or a typed value would come back as a different
// one. In percent, 50 becomes level 6000, and 6000 / 120 gives 50 again.
constexpr UnitConversion kConversions[] = {
    {"fast Hz", [](double l) { return kPitchZeroHz * std::pow(kSemitoneRatio, l / 100.0); },
     [](double v) {
         // No logarithm for 0 or less: the constant itself, as the editor always gave.
         if (v <= 0.0) return kPitchZeroHz;
         // The inverse of the power above: 440 Hz gives level 6900, and each doubling of the
         // frequency adds 1200.
         return 100.0 * std::log(v / kPitchZeroHz) / std::log(kSemitoneRatio);
     }},
    {"slow Hz", [](double l) { return kPitchZeroHz * l / 1000.0; },
     [](double v) { return v * 1000.0 / kPitchZeroHz; }},
    {"semitones", [](double l) { return l / 100.0; }, [](double v) { return v * 100.0; }},
    {"percent", [](double l) { return l / 120.0; }, [](double v) { return v * 120.0; }},
    // A quarter of the "slow Hz" rate, per minute.
    {"b.p.m.", [](double l) { return 15.0 * (kPitchZeroHz * l / 1000.0); },
     [](double v) { return (v * 1000.0 / kPitchZeroHz) / 15.0; }},
    {"msec", [](double l) { return l; }, [](double v) { return v; }},
    // A damping ratio: 2 at level 0, 0 at full scale.
    {"zeta", [](double l) { return (12000.0 - l) / 6000.0; },
     [](double v) { return 12000.0 - v * 6000.0; }},
    {"amp factor", [](double l) { return l / 120.0; }, [](double v) { return v * 120.0; }},
    {"volts", [](double l) { return l / 1000.0; }, [](double v) { return v * 1000.0; }},
    {"units", [](double l) { return l; }, [](double v) { return v; }},
};

// The match is exact, blanks included, so callers holding text from a unit list trim it first. The
// notes unit has no row here and is dealt with before any lookup.
const UnitConversion* FindUnit(std::string_view unitName) {
    for (const UnitConversion& unit : kConversions)
        if (unitName == unit.Name) return &unit;
    return nullptr;
}

std::vector<std::string> Units(bool fastHz, bool slowHz, bool semitones, bool percent, bool bpm,
                               bool msec, bool zeta, bool ampFactor) {
    std::vector<std::string> list;
    SetUnitList(list, fastHz, slowHz, semitones, percent, bpm, msec, zeta, ampFactor);
    return list;
}

// Shared by both typed-value functions; low must be the smaller bound, whichever end of the slider
// it is. Text that does not parse returns before slider.Value is touched.
std::optional<std::string> Apply(SliderValue& slider, std::string_view unitText,
                                 std::string_view typedText, int low, int high) {
    const bool notes = TrimBlanks(unitText) == kNotesUnitName;
    std::optional<double> typed = notes ? ParseNoteText(typedText) : ParseNumber(typedText);
    if (!typed) return std::nullopt;
    // A parsed note is a level already, so it skips the conversion.
    double level = notes ? *typed : UnitToLevel(*typed, TrimBlanks(unitText));
    if (level < low) level = low;
    if (level > high) level = high;
    // Clamping comes before the cast, which keeps the level within the slider's bounds. The
    // returned text is made from the rounded level and may differ from what was typed: 33.33
    // percent is level 3999.6, stored as 4000 and shown as 33.333.
    slider.Value = static_cast<int>(RoundHalfEven(level));
    return RefreshValueText(slider, unitText);
}

}  // namespace

double LevelToUnit(double level, std::string_view unitName) {
    const UnitConversion* unit = FindUnit(unitName);
    if (!unit) return 0.0;
    // Three decimals are kept: level 4000 in percent is 33.3333..., returned as 33.333.
    return RoundHalfEven(unit->ToValue(level) * 1000.0) / 1000.0;
}

double UnitToLevel(double value, std::string_view unitName) {
    const UnitConversion* unit = FindUnit(unitName);
    if (!unit) return 0.0;
    // The bound applies to the value in its own unit, not to the level. A typed 20000 in fast Hz
    // is taken as 12000 Hz, whose level is still above 12000, so the caller has to limit the level
    // as well.
    return unit->ToLevel(std::clamp(value, -12000.0, 12000.0));
}

// Units are appended and the list is not cleared, so a caller wanting a fresh list passes an empty
// one.
void SetUnitList(std::vector<std::string>& unitList, bool fastHz, bool slowHz, bool semitones,
                 bool percent, bool bpm, bool msec, bool zeta, bool ampFactor) {
    // The order of the flags must be that of kUnitNames, since the loop pairs them by index.
    const bool flags[] = {fastHz, slowHz, semitones, percent, bpm, msec, zeta, ampFactor};
    for (int u = 0; u < 8; ++u)
        if (flags[u]) unitList.emplace_back(kUnitNames[u]);
    // These two end the list whatever the flags, so no list made here is empty.
    unitList.emplace_back("volts");
    unitList.emplace_back("units");
}

// An empty result means that the slot takes no value row; InputStyleOf turns that into an
// assertion. The slot numbers count per module type, so slot 2 is an offset on an oscillator but a
// pitch on a low-pass filter.
std::optional<ValueInputInfo> ValueInput(int typeCode, int slot) {
    //                               fastHz slowHz semi   pct    bpm    msec   zeta   amp
    auto pitch = [] { return Units(true, false, true, false, false, false, false, false); };
    auto offset = [] { return Units(false, false, true, false, false, false, false, false); };
    if (typeCode == kOscillator) {
        switch (slot) {
            case 1:
                // A pitch runs from 0 and lists fast Hz first, the two marks by which OffersNotes
                // knows it.
                return ValueInputInfo{0, 12000, pitch()};
            case 2:
            case 3:
                // An offset may go either way from 0, and it is offered in semitones but not in Hz
                // or as a note.
                return ValueInputInfo{-12000, 12000, offset()};
            case 4:
                return ValueInputInfo{0, 12000,
                                      Units(false, false, false, true, false, false, false, false)};
            default:
                return std::nullopt;
        }
    }
    if (typeCode == kLowPassFilter) {
        switch (slot) {
            case 2:
                return ValueInputInfo{0, 12000, pitch()};
            case 3:
            case 4:
                return ValueInputInfo{-12000, 12000, offset()};
            case 5:
                return ValueInputInfo{0, 12000,
                                      Units(false, false, false, false, false, false, true, false)};
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

ValueInputInfo EnvelopeLevelInput() {
    // The ends are reversed, with the minimum at 12000, so typed values for this range need
    // ApplyTypedValueReversed. That minimum also keeps OffersNotes false, although fast Hz heads
    // the list.
    return ValueInputInfo{12000, -12000, Units(true, true, true, true, true, true, true, true)};
}

bool OffersNotes(const ValueInputInfo& info) {
    // Both conditions are needed: the envelope range has fast Hz first but does not start at 0,
    // and the oscillator's percent input starts at 0 but has another unit first.
    return info.SliderMin == 0 && !info.Units.empty() && info.Units.front() == kUnitNames[0];
}

std::vector<std::string> DisplayUnits(const ValueInputInfo& info) {
    std::vector<std::string> units = info.Units;
    // Notes goes last so that the positions of the stored units stay as they are; its own position
    // is then Units.size(), which the two position functions below count on.
    if (OffersNotes(info)) units.emplace_back(kNotesUnitName);
    return units;
}

namespace {

// Gives the index in the stored units, without the notes entry, or -1 when the unit is not among
// them.
int PositionOf(const ValueInputInfo& info, std::string_view unit) {
    const auto found = std::find(info.Units.begin(), info.Units.end(), unit);
    return found == info.Units.end() ? -1 : static_cast<int>(found - info.Units.begin());
}

constexpr const char* kNoteNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                      "F#", "G",  "G#", "A",  "A#", "B"};

}  // namespace

int StoredUnitPosition(const ValueInputInfo& info, int displayPosition) {
    // A pitch input stores fast Hz, semitones, volts and units at 0 to 3 and shows notes at 4.
    // Position 4 is therefore stored as 1, the semitones; other positions pass through.
    if (OffersNotes(info) && displayPosition == static_cast<int>(info.Units.size()))
        return PositionOf(info, kNotesStoredUnit);
    return displayPosition;
}

int DisplayUnitPosition(const ValueInputInfo& info, int storedPosition, bool showNotes) {
    // The stored position alone cannot tell notes from semitones, as both are kept as the latter.
    // showNotes decides: with it, a pitch input's stored 1 is shown as 4, and without it as 1.
    if (showNotes && OffersNotes(info) && storedPosition == PositionOf(info, kNotesStoredUnit))
        return static_cast<int>(info.Units.size());
    return storedPosition;
}

std::string NoteText(int level) {
    // Level 0 is the C five octaves below middle C (C4, 6000), so a note's number is its level
    // over 100 and its octave that number over 12, less one.
    const int note = static_cast<int>(std::floor((level + 50) / 100.0));
    // The level was rounded to the nearest note, so cents run from -50 to 49: 6949 reads "A4 +49c"
    // and 6950 reads "A#4 -50c".
    const int cents = level - note * 100;
    // Rounding down, not toward zero, keeps name within 0 to 11 below level 0 too. Level -100 is
    // note -1, which gives octave -2 and name 11, hence "B-2".
    const int octave = static_cast<int>(std::floor(note / 12.0)) - 1;
    const int name = note - (octave + 1) * 12;
    std::string text = kNoteNames[name] + std::to_string(octave);
    // A negative number brings its own minus sign, so only the plus has to be added.
    if (cents != 0) text += (cents > 0 ? " +" : " ") + std::to_string(cents) + "c";
    return text;
}

// Takes a letter, an optional # or b, an octave and optional cents, and returns a level without
// limiting it; Apply brings it into the slider's range. "C#3 -20c" gives ((3 + 1) * 12 + 1) * 100
// - 20 = 4880.
std::optional<double> ParseNoteText(std::string_view text) {
    text = TrimBlanks(text);
    static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A ... G
    if (text.empty()) return std::nullopt;
    // Setting this bit turns A to G into a to g, and no other character lands in that range.
    const char letter = static_cast<char>(text.front() | 0x20);
    if (letter < 'a' || letter > 'g') return std::nullopt;
    int note = kSteps[letter - 'a'];
    std::size_t at = 1;
    // A b counts as a flat only after the note letter, so "Bb3" is B lowered by one. "Cb4" takes
    // note to -1, which the sum at the end carries down to 5900, the level of B3.
    if (at < text.size() && text[at] == '#')
        note += 1, ++at;
    else if (at < text.size() && text[at] == 'b')
        note -= 1, ++at;
    // A minus directly before the digits belongs to the octave; one after them starts the cents.
    bool negative = at < text.size() && text[at] == '-';
    if (negative) ++at;
    const std::size_t digits = at;
    int octave = 0;
    // Three digits at most keep octave far from overflow. A fourth stays in the rest, which then
    // lacks a sign and is refused.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - digits < 3)
        octave = octave * 10 + (text[at++] - '0');
    if (at == digits) return std::nullopt;
    if (negative) octave = -octave;
    double cents = 0.0;
    std::string_view rest = TrimBlanks(text.substr(at));
    if (!rest.empty()) {
        if (rest.back() == 'c') rest.remove_suffix(1);
        rest = TrimBlanks(rest);
        // The sign is required, so "A4 20c" is refused, as is a lone "c". The closing c itself may
        // be left out.
        if (rest.empty() || (rest.front() != '+' && rest.front() != '-')) return std::nullopt;
        std::optional<double> value = ParseNumber(rest.front() == '+' ? rest.substr(1) : rest);
        if (!value) return std::nullopt;
        cents = *value;
    }
    return ((octave + 1) * 12 + note) * 100.0 + cents;
}

std::string UnitMeaning(std::string_view unitName) {
    struct Meaning {
        const char* Name;
        const char* Text;
    };
    // The figures in these sentences are fixed text, so a changed conversion above needs its
    // sentence changed by hand.
    static constexpr Meaning kMeanings[] = {
        {"fast Hz",
         "The pitch as a frequency: 100 units a semitone, 1200 an octave; 6900 units "
         "is 440 Hz, 0 is 8.176 Hz."},
        {"slow Hz", "A slow rate that grows in step with the level: 1000 units are 8.176 Hz."},
        {"semitones", "The level in semitones, 100 units each: 6900 units is 69 semitones."},
        {"percent", "The level as a share of full scale, 12000 units: 6000 units is 50 percent."},
        {"b.p.m.", "A quarter of the slow Hz rate, per minute: 1000 units are 122.637 b.p.m."},
        {"msec", "Milliseconds, one unit each: 500 units is half a second."},
        {"zeta",
         "The resonance as a damping ratio: 2 at 0 units (none), 0.5 at 9000 units, 0 "
         "at 12000 (the most)."},
        {"amp factor", "The same number as percent: full scale, 12000 units, is 100."},
        {"volts", "One volt a 1000 units; full scale, 12000 units, is 12 volts."},
        {"units", "The level itself, as the engine takes it: -12000 ... +12000."},
        {"notes",
         "The pitch as a note and octave with cents: 6900 units is A4 (440 Hz), 6000 "
         "is middle C (C4). The project stores it in semitones."},
    };
    for (const Meaning& meaning : kMeanings)
        if (unitName == meaning.Name) return meaning.Text;
    return {};
}

InputStyle InputStyleOf(int typeCode, int slot) {
    // Asking ValueInput keeps a single table of slots: an input added there becomes a value row
    // here too.
    return ValueInput(typeCode, slot) ? InputStyle::Value : InputStyle::Assertion;
}

std::string RefreshValueText(const SliderValue& slider, std::string_view unitText) {
    // Notes must be caught before LevelToUnit, which knows no such unit and would return 0.
    if (TrimBlanks(unitText) == kNotesUnitName) return NoteText(slider.Value);
    return DecimalText(LevelToUnit(slider.Value, TrimBlanks(unitText)));
}

std::optional<std::string> ApplyTypedValue(SliderValue& slider, std::string_view unitText,
                                           std::string_view typedText) {
    return Apply(slider, unitText, typedText, slider.Min, slider.Max);
}

std::optional<std::string> ApplyTypedValueReversed(SliderValue& slider, std::string_view unitText,
                                                   std::string_view typedText) {
    // The bounds are swapped because Min is the larger one here. Unswapped, a level of 500 would
    // first be raised to 12000 and then cut to -12000.
    return Apply(slider, unitText, typedText, slider.Max, slider.Min);
}

}  // namespace corvane

namespace corvane {

std::string ValueRangeText(std::string_view field, const SliderValue& slider,
                           std::string_view unitText) {
    std::string_view unit = TrimBlanks(unitText);
    if (unit == kNotesUnitName)
        return std::string(field) + ": a note from " + NoteText(std::min(slider.Min, slider.Max)) +
               " to " + NoteText(std::max(slider.Min, slider.Max)) + ", such as A4 or C#3 -20c";
    // An unknown unit falls back to plain levels, as LevelToUnit would otherwise give 0 for both
    // ends.
    if (!FindUnit(unit)) unit = "units";
    // Reversed sliders and falling units (zeta) alike: the smaller value first.
    const double a = LevelToUnit(slider.Min, unit);
    // In zeta, a slider from 0 to 12000 gives a = 2 and b = 0, and the sentence reads "from 0 to
    // 2".
    const double b = LevelToUnit(slider.Max, unit);
    const auto text = [](double value) { return std::string(TrimBlanks(DecimalText(value))); };
    return std::string(field) + ": a number from " + text(std::min(a, b)) + " to " +
           text(std::max(a, b)) + " " + std::string(unit);
}

}  // namespace corvane

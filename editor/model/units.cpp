// Display units of input levels: conversions both ways, the units each input offers, and the
// logic of a value row (slider, unit list, value text) without any widget.
#include "units.h"

#include <algorithm>
#include <cmath>

#include "catalogue.h"
#include "number_text.h"

namespace corvane {
namespace {

// The position of a unit in kUnitNames, or -1.
int UnitIndex(std::string_view unitName) {
    for (int u = 0; u < 10; ++u)
        if (unitName == kUnitNames[u]) return u;
    return -1;
}

double ToUnit(double level, int unit) {
    switch (unit) {
        case 0: return kPitchZeroHz * std::pow(kSemitoneRatio, level / 100.0);
        case 1: return kPitchZeroHz * level / 1000.0;
        case 2: return level / 100.0;
        case 3: return level / 120.0;
        case 4: return 15.0 * (kPitchZeroHz * level / 1000.0);
        case 5: return level;
        case 6: return (12000.0 - level) / 6000.0;
        case 7: return level / 120.0;
        case 8: return level / 1000.0;
        case 9: return level;
        default: return 0.0;
    }
}

double FromUnit(double value, int unit) {
    switch (unit) {
        case 0:
            if (value <= 0.0) return kPitchZeroHz;
            return 100.0 * std::log(value / kPitchZeroHz) / std::log(kSemitoneRatio);
        case 1: return value * 1000.0 / kPitchZeroHz;
        case 2: return value * 100.0;
        case 3: return value * 120.0;
        case 4: return (value * 1000.0 / kPitchZeroHz) / 15.0;
        case 5: return value;
        case 6: return 12000.0 - value * 6000.0;
        case 7: return value * 120.0;
        case 8: return value * 1000.0;
        case 9: return value;
        default: return 0.0;
    }
}

std::vector<std::string> Units(bool fastHz, bool slowHz, bool semitones, bool percent, bool bpm,
                               bool msec, bool zeta, bool ampFactor) {
    std::vector<std::string> list;
    SetUnitList(list, fastHz, slowHz, semitones, percent, bpm, msec, zeta, ampFactor);
    return list;
}

std::optional<std::string> Apply(SliderValue& slider, std::string_view unitText,
                                 std::string_view typedText, int low, int high) {
    std::optional<double> typed = ParseNumber(typedText);
    if (!typed) return std::nullopt;
    double level = UnitToLevel(*typed, TrimBlanks(unitText));
    if (level < low) level = low;
    if (level > high) level = high;
    slider.Value = static_cast<int>(RoundHalfEven(level));
    return RefreshValueText(slider, unitText);
}

}  // namespace

double LevelToUnit(double level, std::string_view unitName) {
    int unit = UnitIndex(unitName);
    if (unit < 0) return 0.0;
    return RoundHalfEven(ToUnit(level, unit) * 1000.0) / 1000.0;
}

double UnitToLevel(double value, std::string_view unitName) {
    int unit = UnitIndex(unitName);
    if (unit < 0) return 0.0;
    return FromUnit(std::clamp(value, -12000.0, 12000.0), unit);
}

void SetUnitList(std::vector<std::string>& unitList, bool fastHz, bool slowHz, bool semitones,
                 bool percent, bool bpm, bool msec, bool zeta, bool ampFactor) {
    const bool flags[] = {fastHz, slowHz, semitones, percent, bpm, msec, zeta, ampFactor};
    for (int u = 0; u < 8; ++u)
        if (flags[u]) unitList.emplace_back(kUnitNames[u]);
    unitList.emplace_back("volts");
    unitList.emplace_back("units");
}

std::optional<ValueInputSpec> ValueInput(int typeCode, int slot) {
    //                               fastHz slowHz semi   pct    bpm    msec   zeta   amp
    auto pitch = [] { return Units(true, false, true, false, false, false, false, false); };
    auto offset = [] { return Units(false, false, true, false, false, false, false, false); };
    if (typeCode == kOscillator) {
        switch (slot) {
            case 1: return ValueInputSpec{0, 12000, pitch()};
            case 2:
            case 3: return ValueInputSpec{-12000, 12000, offset()};
            case 4:
                return ValueInputSpec{
                    0, 12000, Units(false, false, false, true, false, false, false, false)};
            default: return std::nullopt;
        }
    }
    if (typeCode == kLowPassFilter) {
        switch (slot) {
            case 2: return ValueInputSpec{0, 12000, pitch()};
            case 3:
            case 4: return ValueInputSpec{-12000, 12000, offset()};
            case 5:
                return ValueInputSpec{
                    0, 12000, Units(false, false, false, false, false, false, true, false)};
            default: return std::nullopt;
        }
    }
    return std::nullopt;
}

ValueInputSpec EnvelopeLevelInput() {
    return ValueInputSpec{12000, -12000, Units(true, true, true, true, true, true, true, true)};
}

InputStyle InputStyleOf(int typeCode, int slot) {
    return ValueInput(typeCode, slot) ? InputStyle::Value : InputStyle::Assertion;
}

std::string RefreshValueText(const SliderValue& slider, std::string_view unitText) {
    return DecimalText(LevelToUnit(slider.Value, TrimBlanks(unitText)));
}

std::optional<std::string> ApplyTypedValue(SliderValue& slider, std::string_view unitText,
                                           std::string_view typedText) {
    return Apply(slider, unitText, typedText, slider.Min, slider.Max);
}

std::optional<std::string> ApplyTypedValueReversed(SliderValue& slider, std::string_view unitText,
                                                   std::string_view typedText) {
    return Apply(slider, unitText, typedText, slider.Max, slider.Min);
}

}  // namespace corvane

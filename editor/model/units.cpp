// Display units of input levels: conversions both ways, the units each input offers, and the
// logic of a value row (slider, unit list, value text) without any widget.
#include "units.h"

#include <algorithm>
#include <cmath>

#include "catalogue.h"
#include "number_text.h"

namespace corvane {
namespace {

// Each unit's two conversions, in list order: level to value and value to level.
struct UnitConversion {
    const char* Name;
    double (*ToValue)(double level);
    double (*ToLevel)(double value);
};

constexpr UnitConversion kConversions[] = {
    {"fast Hz", [](double l) { return kPitchZeroHz * std::pow(kSemitoneRatio, l / 100.0); },
     [](double v) {
         // No logarithm for 0 or less: the constant itself, as the editor always gave.
         if (v <= 0.0) return kPitchZeroHz;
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
    const UnitConversion* unit = FindUnit(unitName);
    if (!unit) return 0.0;
    return RoundHalfEven(unit->ToValue(level) * 1000.0) / 1000.0;
}

double UnitToLevel(double value, std::string_view unitName) {
    const UnitConversion* unit = FindUnit(unitName);
    if (!unit) return 0.0;
    return unit->ToLevel(std::clamp(value, -12000.0, 12000.0));
}

void SetUnitList(std::vector<std::string>& unitList, bool fastHz, bool slowHz, bool semitones,
                 bool percent, bool bpm, bool msec, bool zeta, bool ampFactor) {
    const bool flags[] = {fastHz, slowHz, semitones, percent, bpm, msec, zeta, ampFactor};
    for (int u = 0; u < 8; ++u)
        if (flags[u]) unitList.emplace_back(kUnitNames[u]);
    unitList.emplace_back("volts");
    unitList.emplace_back("units");
}

std::optional<ValueInputInfo> ValueInput(int typeCode, int slot) {
    //                               fastHz slowHz semi   pct    bpm    msec   zeta   amp
    auto pitch = [] { return Units(true, false, true, false, false, false, false, false); };
    auto offset = [] { return Units(false, false, true, false, false, false, false, false); };
    if (typeCode == kOscillator) {
        switch (slot) {
            case 1:
                return ValueInputInfo{0, 12000, pitch()};
            case 2:
            case 3:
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
    return ValueInputInfo{12000, -12000, Units(true, true, true, true, true, true, true, true)};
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

namespace corvane {

std::string ValueRangeText(std::string_view field, const SliderValue& slider,
                           std::string_view unitText) {
    std::string_view unit = TrimBlanks(unitText);
    if (!FindUnit(unit)) unit = "units";
    // Reversed sliders and falling units (zeta) alike: the smaller value first.
    const double a = LevelToUnit(slider.Min, unit);
    const double b = LevelToUnit(slider.Max, unit);
    const auto text = [](double value) { return std::string(TrimBlanks(DecimalText(value))); };
    return std::string(field) + ": a number from " + text(std::min(a, b)) + " to " +
           text(std::max(a, b)) + " " + std::string(unit);
}

}  // namespace corvane

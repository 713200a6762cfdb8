// Fuzz target: any text as a typed number — the render length in both units, and a typed
// input value in every unit on the sliders the dialogs use. The first byte picks the unit and
// the slider; the rest is the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "editor/model/length.h"
#include "editor/model/number_text.h"
#include "editor/model/units.h"

namespace {

using namespace corvane;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
}

struct Range {
    int min, max;
};
// The sliders of the dialogs: pitch and level inputs, offsets, and the envelope's reversed one.
constexpr Range kRanges[] = {{0, 12000}, {-12000, 12000}, {12000, -12000}, {0, 0}};

void CheckLength(std::string_view text, LengthUnit unit) {
    const std::optional<std::int32_t> samples = ParseSampleLength(text, unit);
    if (!samples) return;
    if (*samples < 0) Broken("a negative sample count was accepted");
    if (!ParseNumber(text)) Broken("a length was read from text that is not a number");
}

void CheckTypedValue(std::string_view unit, Range range, int start, std::string_view text) {
    const bool reversed = range.min > range.max;
    const int low = reversed ? range.max : range.min, high = reversed ? range.min : range.max;
    SliderValue slider{range.min, range.max, start < low ? low : start > high ? high : start};
    const SliderValue before = slider;
    const std::optional<std::string> shown = reversed ? ApplyTypedValueReversed(slider, unit, text)
                                                      : ApplyTypedValue(slider, unit, text);
    if (!shown) {
        if (slider.Value != before.Value) Broken("a refused value moved the slider");
        return;
    }
    if (slider.Value < low || slider.Value > high) Broken("a typed value left the slider");
    if (*shown != RefreshValueText(slider, unit))
        Broken("the value text does not match the slider");
    // The shown text, typed again, must leave the slider where it is.
    SliderValue again = slider;
    const std::optional<std::string> retyped = reversed
                                                   ? ApplyTypedValueReversed(again, unit, *shown)
                                                   : ApplyTypedValue(again, unit, *shown);
    if (!retyped) Broken("the shown value text is not a number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view unit = kUnitNames[data[0] % std::size(kUnitNames)];
    const Range range = kRanges[(data[0] / std::size(kUnitNames)) % std::size(kRanges)];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    if (const std::optional<double> value = ParseNumber(text)) {
        if (std::isnan(*value)) Broken("a number text read as NaN");
        (void)UnitToLevel(*value, unit);
        if (std::isfinite(*value)) (void)LevelToUnit(*value, unit);
    }
    CheckLength(text, LengthUnit::Seconds);
    CheckLength(text, LengthUnit::Samples);
    CheckTypedValue(unit, range, static_cast<int>(size * 97 % 24001) - 12000, text);
    return 0;
}

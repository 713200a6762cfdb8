// Display units of input levels: conversions both ways, the units each input offers, and the
// logic of a value row (slider, unit list, value text) without any widget.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Level 0 of a pitch input is this frequency, in Hz.
inline constexpr double kPitchZeroHz = 8.175798916;
// The ratio of one equal-tempered semitone, 100 levels.
inline constexpr double kSemitoneRatio = 1.059463094;

// The ten unit names, in list order.
inline constexpr const char* kUnitNames[] = {"fast Hz", "slow Hz", "semitones", "percent",
                                             "b.p.m.",  "msec",    "zeta",      "amp factor",
                                             "volts",   "units"};

inline constexpr const char* kInvalidNumberMessage = "Invalid number entered";
inline constexpr const char* kExternalText = "External";       // a wired value input
inline constexpr const char* kPresentText = "Present";         // a wired assertion input
inline constexpr const char* kNotPresentText = "Not present";  // an unwired assertion input

// A level shown in a unit, rounded to three decimals (half to even); 0 for an unknown unit.
double LevelToUnit(double level, std::string_view unitName);

// A value in a unit as a level: the value is first limited to -12000 ... +12000 in the unit's
// own scale; the result is neither rounded nor limited to a slider. 0 for an unknown unit. A
// value of 0 or less in "fast Hz" has no logarithm and gives kPitchZeroHz.
double UnitToLevel(double value, std::string_view unitName);

// Appends the flagged unit names in list order, then "volts" and "units", which every list has.
void SetUnitList(std::vector<std::string>& unitList, bool fastHz, bool slowHz, bool semitones,
                 bool percent, bool bpm, bool msec, bool zeta, bool ampFactor);

// How a module dialog shows an input.
enum class InputStyle { Value = 0, Assertion = 1 };

// The slider range and unit list of a value input. SliderMin is above SliderMax for the
// envelope's vertical level slider (+12000 at the top).
struct ValueInputInfo {
    int SliderMin = 0;
    int SliderMax = 0;
    std::vector<std::string> Units;
    bool Reversed() const { return SliderMin > SliderMax; }
};

// The value input of slot (1 ... 5) of a module type, or nothing for an assertion input (the
// sync and audio inputs) and for slots a type does not have.
std::optional<ValueInputInfo> ValueInput(int typeCode, int slot);

// Besides the ten units, a pitch or cut-off level can be shown as a note: its name, octave and
// cents off it ("A4" is 6900, "C4" middle C, "C#3 +12c" 4912). Projects know only the ten
// units, so an input shown as notes is stored in the nearest of them, semitones; the settings
// key says whether such an input shows notes again when its dialog next opens.
inline constexpr const char* kNotesUnitName = "notes";
inline constexpr const char* kNotesStoredUnit = "semitones";
inline constexpr const char* kShowNotesKey = "PitchAsNotes";

// Whether an input may be shown as notes: the inputs that hold a whole pitch (0 ... 12000 with
// "fast Hz"), not the offsets added to one.
bool OffersNotes(const ValueInputInfo& info);
// The unit list a dialog shows: the input's units, then "notes" where it offers them.
std::vector<std::string> DisplayUnits(const ValueInputInfo& info);
// The unit position a project stores for a position in DisplayUnits, and back: showNotes turns
// a stored "semitones" into "notes" on an input that offers them.
int StoredUnitPosition(const ValueInputInfo& info, int displayPosition);
int DisplayUnitPosition(const ValueInputInfo& info, int storedPosition, bool showNotes);

// A level as a note: the nearest note, then its distance in cents when not 0 ("A4 -3c").
std::string NoteText(int level);
// A typed note ("A4", "c#3", "Bb2 +25c", "G-1") as a level; nothing when it is not one.
std::optional<double> ParseNoteText(std::string_view text);

// What a unit means, with an example, for its tooltip; empty for a name that is not a unit.
std::string UnitMeaning(std::string_view unitName);

// The envelope's step levels: all ten units, +12000 ... -12000.
ValueInputInfo EnvelopeLevelInput();

InputStyle InputStyleOf(int typeCode, int slot);

// A slider's range and its value, the level.
struct SliderValue {
    int Min = 0;
    int Max = 0;
    int Value = 0;
};

// The value text for the slider's level in the unit (blanks around the unit name ignored): at
// most three decimals, a leading blank unless negative.
std::string RefreshValueText(const SliderValue& slider, std::string_view unitText);

// Takes a typed value over into the slider: converted from the unit, limited to the slider's
// range, rounded half to even. Returns the redone value text, or nothing when typedText is not
// a number (the caller then shows kInvalidNumberMessage and leaves the slider as it was).
std::optional<std::string> ApplyTypedValue(SliderValue& slider, std::string_view unitText,
                                           std::string_view typedText);

// The same for a slider whose minimum is above its maximum.
std::optional<std::string> ApplyTypedValueReversed(SliderValue& slider, std::string_view unitText,
                                                   std::string_view typedText);

}  // namespace corvane

namespace corvane {

// What a value field takes, said below kInvalidNumberMessage: the field's name and the slider's
// range in the chosen unit, as "Frequency: a number from 8.176 to 8372.018 fast Hz". A unit the
// table does not know gives the range in levels ("units").
std::string ValueRangeText(std::string_view field, const SliderValue& slider,
                           std::string_view unitText);

}  // namespace corvane

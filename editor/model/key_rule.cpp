// The key a patch is played in: which constant inputs follow it, and the patch transposed.
#include "editor/model/key_rule.h"

#include <cstdint>

#include "editor/model/render_problems.h"
#include "editor/model/units.h"

namespace corvane {
namespace {

// The stored number: bits 0-1 the choice, bit 2 set when bits 3-9 hold the reference key. Zero,
// what every cell holds that was never given a rule, is the default choice at the default key.
constexpr int kChoiceMask = 0x3;
constexpr int kReferenceStored = 0x4;
constexpr int kReferenceShift = 3;
constexpr int kKnownBits = 0x3ff;

bool Known(std::int16_t stored) {
    return stored >= 0 && (stored & ~kKnownBits) == 0 && (stored & kChoiceMask) <= 2;
}

std::int16_t Encode(KeyChoice choice, int reference) {
    if (choice == KeyChoice::Default && reference == kDefaultReferenceKey) return 0;
    return static_cast<std::int16_t>(static_cast<int>(choice) | kReferenceStored |
                                     (reference << kReferenceShift));
}

bool InGrid(int cell) {
    return cell >= 0 && cell < kCellCount;
}

// The occupied cell that feeds input i of cell d from its output `output`, or -1.
int Feeder(const Patch& cells, int d, int i, int output) {
    const SourceRef source = cells[d].InputSource[i];
    if (source.Output != output || !InGrid(source.Cell) || !cells[source.Cell].IsOccupied())
        return -1;
    return source.Cell;
}

// The inputs that can take the offset, in the order they are tried.
std::array<int, 3> PitchInputs(int typeCode) {
    if (typeCode == kOscillator) return {1, 2, 3};  // Frequency, Freq mod 1, Freq mod 2
    return {2, 3, 4};                               // Cut-off freq, Cut-off mod 1, mod 2
}

// The oscillators that are heard: those whose main output reaches a File dump through audio
// inputs (a filter's or a File dump's), and those whose sync output restarts one of them.
std::array<bool, kCellCount> HeardOscillators(const Patch& cells) {
    constexpr int kMain = 1, kSync = 2, kAudioInput = 1, kSyncInput = 5;
    std::array<bool, kCellCount> reaches{};
    for (bool changed = true; changed;) {
        changed = false;
        for (int d = 0; d < kCellCount; ++d) {
            const int type = cells[d].TypeCode;
            const bool audio = type == kFileDump || (type == kLowPassFilter && reaches[d]);
            const int s = audio ? Feeder(cells, d, kAudioInput, kMain) : -1;
            if (s >= 0 && !reaches[s]) changed = reaches[s] = true;
        }
    }
    std::array<bool, kCellCount> heard{};
    for (int k = 0; k < kCellCount; ++k) heard[k] = reaches[k] && cells[k].TypeCode == kOscillator;
    // A hard-sync master sets the pitch that is heard, and so does a master of a master.
    for (bool changed = true; changed;) {
        changed = false;
        for (int d = 0; d < kCellCount; ++d) {
            const int s = heard[d] ? Feeder(cells, d, kSyncInput, kSync) : -1;
            if (s >= 0 && cells[s].TypeCode == kOscillator && !heard[s]) changed = heard[s] = true;
        }
    }
    return heard;
}

}  // namespace

bool IsKey(int key) {
    return key >= kLowestKey && key <= kHighestKey;
}

bool CanFollowKey(int typeCode) {
    return typeCode == kOscillator || typeCode == kLowPassFilter;
}

KeyChoice StoredKeyChoice(const CellRecord& cell) {
    const std::int16_t stored = cell.KeyRuleCode;
    if (!CanFollowKey(cell.TypeCode) || !Known(stored)) return KeyChoice::Default;
    return static_cast<KeyChoice>(stored & kChoiceMask);
}

int ReferenceKey(const Patch& cells) {
    for (const CellRecord& cell : cells) {
        const std::int16_t stored = cell.KeyRuleCode;
        if (cell.IsOccupied() && Known(stored) && (stored & kReferenceStored))
            return stored >> kReferenceShift;
    }
    return kDefaultReferenceKey;
}

KeyRule KeyRuleOf(const Patch& cells) {
    const std::array<bool, kCellCount> heard = HeardOscillators(cells);
    KeyRule rule{};
    for (int k = 0; k < kCellCount; ++k) {
        const CellRecord& cell = cells[k];
        if (!CanFollowKey(cell.TypeCode)) continue;
        CellKeyRule& r = rule[k];
        r.ByDefault = heard[k];
        const KeyChoice choice = StoredKeyChoice(cell);
        r.Follows = choice == KeyChoice::Follows || (choice == KeyChoice::Default && r.ByDefault);
        if (!r.Follows) continue;
        for (int input : PitchInputs(cell.TypeCode)) {
            if (!cell.IsConnected(input)) {
                r.Input = input;
                break;
            }
        }
    }
    return rule;
}

int KeyOffset(const Patch& cells, int key) {
    return (key - ReferenceKey(cells)) * kLevelsPerKey;
}

TransposedPatch TransposePatch(const Patch& cells, int key) {
    TransposedPatch result;
    result.Cells = cells;
    const KeyRule rule = KeyRuleOf(cells);
    // Wide enough for any int key: the sum is checked before it is stored.
    const std::int64_t offset =
        (static_cast<std::int64_t>(key) - ReferenceKey(cells)) * kLevelsPerKey;
    for (int k = 0; k < kCellCount; ++k) {
        if (rule[k].Unable()) result.Unable.push_back(k);
        if (!rule[k].Moves()) continue;
        const int input = rule[k].Input;
        const std::optional<ValueInputInfo> range = ValueInput(cells[k].TypeCode, input);
        const std::int64_t level = cells[k].InputLevel[input] + offset;
        if (level < range->SliderMin || level > range->SliderMax) {
            const int shown = static_cast<int>(level < INT32_MIN   ? INT32_MIN
                                               : level > INT32_MAX ? INT32_MAX
                                                                   : level);
            result.OutOfRange.push_back({k, input, shown, range->SliderMin, range->SliderMax});
            continue;
        }
        result.Cells[k].InputLevel[input] = static_cast<std::int16_t>(level);
    }
    return result;
}

std::string KeyProblemText(const Patch& cells, const KeyProblem& problem, int key) {
    const std::string& input =
        CatalogueEntry(cells[problem.Cell].TypeCode).InputNames[problem.Input];
    return ModuleName(cells, problem.Cell) + " input " + std::to_string(problem.Input) + " (" +
           input + ") would be " + std::to_string(problem.Level) + " at key " +
           std::to_string(key) + ", outside " + std::to_string(problem.Minimum) + " ... " +
           std::to_string(problem.Maximum);
}

std::string UnableText(const Patch& cells, int cell) {
    const bool oscillator = cells[cell].TypeCode == kOscillator;
    return ModuleName(cells, cell) + " follows the key but its " +
           (oscillator ? "pitch" : "cut-off") + " inputs are all wired";
}

std::string KeyName(int key) {
    static constexpr const char* kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                               "F#", "G",  "G#", "A",  "A#", "B"};
    if (!IsKey(key)) return std::to_string(key);
    return kNames[key % 12] + std::to_string(key / 12 - 1);
}

KeySettings KeySettingsOf(const Patch& cells) {
    KeySettings settings;
    settings.Reference = ReferenceKey(cells);
    for (int k = 0; k < kCellCount; ++k) settings.Choices[k] = StoredKeyChoice(cells[k]);
    return settings;
}

void ApplyKeySettings(Patch& cells, const KeySettings& settings) {
    for (int k = 0; k < kCellCount; ++k) {
        CellRecord& cell = cells[k];
        if (!cell.IsOccupied()) continue;
        const KeyChoice choice =
            CanFollowKey(cell.TypeCode) ? settings.Choices[k] : KeyChoice::Default;
        cell.KeyRuleCode = Encode(choice, settings.Reference);
    }
}

std::optional<PatchChange> KeySettingsChange(const Patch& cells, const KeySettings& settings) {
    if (!IsKey(settings.Reference)) return std::nullopt;
    Patch after = cells;
    ApplyKeySettings(after, settings);
    PatchChange change = ChangeBetween("Change keyboard", cells, after);
    if (change.Cells.empty()) return std::nullopt;
    return change;
}

}  // namespace corvane

// The key a patch is played in: which constant inputs follow it, and the patch transposed.
//
// A patch sounds as saved at its reference key. Played at key k, every input that follows the
// key gets (k - reference) x 100 added to its constant level: pitch and cut-off levels count 100
// a semitone, so a level is 100 x the note number. By default the oscillators that are heard
// follow (those whose main output reaches a File dump through audio inputs, and those whose sync
// output restarts one of them); the user can make any oscillator or filter follow, or not.
//
// The rule is kept in the cells themselves (CellRecord::KeyRuleCode), so that it moves and is
// undone with its module. The project file holds none of it: it is saved in a small text file
// beside the project (key_file.h), and a project without one plays by the default rule.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/model/patch.h"
#include "editor/model/patch_change.h"

namespace corvane {

inline constexpr int kDefaultReferenceKey = 60;  // middle C
inline constexpr int kLowestKey = 0;
inline constexpr int kHighestKey = 127;
inline constexpr int kLevelsPerKey = 100;

// A module's own choice; Default leaves it to the patch's wiring.
enum class KeyChoice : std::int16_t { Default = 0, Follows = 1, Fixed = 2 };

bool IsKey(int key);

// Only oscillators (their pitch) and low-pass filters (their cut-off) can follow the key.
bool CanFollowKey(int typeCode);

// What the cell stores; Default for a cell that stores nothing or something unknown.
KeyChoice StoredKeyChoice(const CellRecord& cell);
// The patch's reference key: the one its cells store, else kDefaultReferenceKey.
int ReferenceKey(const Patch& cells);

// How one cell takes the key.
struct CellKeyRule {
    bool ByDefault = false;  // the wiring alone would make it follow
    bool Follows = false;    // it follows, by default or by its own choice
    // The input whose constant takes the offset (numbered from 1): the Frequency or Cut-off freq
    // input, or when that is wired the first unwired pitch input after it; 0 when all are
    // wired, so that a following module cannot follow (Unable).
    int Input = 0;
    bool Unable() const { return Follows && Input == 0; }
    bool Moves() const { return Follows && Input != 0; }
};
using KeyRule = std::array<CellKeyRule, kCellCount>;

// The rule of every cell. A streaming voice asks this once per patch and then adds KeyOffset to
// the constant of each cell that Moves.
KeyRule KeyRuleOf(const Patch& cells);

// The levels key adds to each following constant.
int KeyOffset(const Patch& cells, int key);

// A following constant that key would push out of its input's range.
struct KeyProblem {
    int Cell = 0;
    int Input = 0;
    int Level = 0;    // the level it would take
    int Minimum = 0;  // the input's range, as its slider has it
    int Maximum = 0;
};

struct TransposedPatch {
    Patch Cells;  // the patch at the key; only valid when OutOfRange is empty
    std::vector<KeyProblem> OutOfRange;
    std::vector<int> Unable;  // cells that follow but whose pitch inputs are all wired
    bool Ok() const { return OutOfRange.empty(); }
};

// The patch as played at key: each following constant moved by KeyOffset. Nothing is limited:
// a level pushed out of range is reported and the patch is not to be used.
TransposedPatch TransposePatch(const Patch& cells, int key);

// "Module [1,2] (Lead) input 1 would be 12500 at key 96, outside 0 ... 12000".
std::string KeyProblemText(const Patch& cells, const KeyProblem& problem, int key);
// "Module [1,2] (Lead) follows the key but its pitch inputs are all wired".
std::string UnableText(const Patch& cells, int cell);

// The note's name, "C4" for 60 (middle C), "A4" for 69 (440 Hz).
std::string KeyName(int key);

// The reference key and the choice of each cell, as the Keyboard dialog edits them.
struct KeySettings {
    int Reference = kDefaultReferenceKey;
    std::array<KeyChoice, kCellCount> Choices{};
};
KeySettings KeySettingsOf(const Patch& cells);

// Stores settings in the cells. The reference goes into every occupied cell, so that it stays
// while any module is left; the choice only into modules that can follow.
void ApplyKeySettings(Patch& cells, const KeySettings& settings);

// The Keyboard dialog's result as one edit; none when it changes nothing.
std::optional<PatchChange> KeySettingsChange(const Patch& cells, const KeySettings& settings);

}  // namespace corvane

// The patch: ten cell records, the default record of each module type, and the edits of the grid.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "editor/model/catalogue.h"

namespace corvane {

inline constexpr int kCellCount = 10;
inline constexpr int kGridColumns = 5;
inline constexpr int kParamCount = 20;
inline constexpr std::int16_t kNoSource = -1;

// Positions in CellRecord::Params, numbered from 1 as the project file and the dialogs count.
inline constexpr int kOscWaveform = 1;     // 0 sawtooth, 1 sine, 2 triangle, 3 variable pulse
inline constexpr int kOscBipolar = 2;      // 0 off, 1 on
inline constexpr int kEnvStartLevel = 1;   // level 0; step j's level is at kEnvStartLevel + j
inline constexpr int kEnvFirstTime = 10;   // step j's time in ms is at kEnvFirstTime + j - 1
inline constexpr int kEnvStepCount = 18;   // 1 ... 8
inline constexpr int kEnvLevelUnit = 19;   // unit list position for showing levels
inline constexpr int kFileDumpFormat = 1;  // 0 WAV, 1 raw
inline constexpr int kEnvMaxSteps = 8;

// Where an input takes its signal from: a cell and that cell's output (1 main, 2 sync), or
// kNoSource in both when the input uses its constant level.
struct SourceRef {
    std::int16_t Cell = kNoSource;
    std::int16_t Output = kNoSource;
    bool operator==(const SourceRef&) const = default;
};

// One cell: a module instance or an empty cell (TypeCode 0). Inputs and parameters are
// numbered from 1, as the project file and the dialogs count them; element 0 is unused.
struct CellRecord {
    std::string Identifier;
    std::int16_t TypeCode = kEmptyCell;
    std::array<SourceRef, kMaxInputs + 1> InputSource{};
    std::array<std::int16_t, kMaxInputs + 1> InputLevel{};
    std::array<std::int16_t, kMaxInputs + 1> InputUnit{};
    std::array<std::int16_t, kParamCount + 1> Params{};
    std::string SampleFileName;
    // Position among the modules of the last description written; not stored in projects.
    std::int16_t DescriptionIndex = 0;
    // How the module takes the key the patch is played in (key_rule.h): kept in the keys file
    // beside the project, never in the project file; 0 is the default rule.
    std::int16_t KeyRuleCode = 0;

    bool IsOccupied() const { return TypeCode != kEmptyCell; }
    bool IsConnected(int input) const { return InputSource[input].Cell != kNoSource; }
    // Compares what is saved of the cell, in the project file and beside it (everything but
    // DescriptionIndex).
    bool SameContents(const CellRecord& other) const;
};

// Cell k stands at row k / 5 and column k % 5 (both from 0).
using Patch = std::array<CellRecord, kCellCount>;

// One default record per type code 0 ... 17; unused codes keep the empty record.
using DefaultCellTable = std::array<CellRecord, kMaxTypeCode + 1>;

DefaultCellTable InitDefaultCells();

// The default records, built once on first use and never changed.
const DefaultCellTable& TheDefaultCells();

// Disconnects all five inputs of a record.
void ResetSources(CellRecord& record);

// Empties cell k.
void ClearCell(Patch& patch, int k);

// Puts a fresh module of the given type into cell k, overwriting whatever was there. Refuses
// (returns false) a code that is not one of the four module types.
bool PlaceModule(Patch& patch, int k, int typeCode);

// Removes the module of cell k and every connection fed by it.
void DeleteModule(Patch& patch, int k);

// Moves the module of cell from to the empty cell to; every connection it feeds, its own
// feedback included, follows it. Refuses (returns false) when to is occupied or from is empty.
bool MoveModule(Patch& patch, int from, int to);

// Disconnects every input, of any cell, that is fed by cell c.
void DisconnectFrom(Patch& patch, int c);

// Makes every input fed by cell oldCell be fed by cell newCell, from the same output number.
void RetargetSources(Patch& patch, int oldCell, int newCell);

// A patch of ten empty cells.
Patch EmptyPatch();

bool SamePatch(const Patch& a, const Patch& b);

}  // namespace corvane

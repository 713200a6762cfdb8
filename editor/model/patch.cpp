// The patch: ten cell records, the default record of each module type, and the edits of the grid.
#include "editor/model/patch.h"

namespace corvane {

// Cells are edited in place, and emptying or filling one copies a whole record from the shared
// table of defaults, so no setting of the old module survives. A connection is stored at the
// receiving input as a cell number, so a delete or a move must also scan the inputs of all cells.
// Cell numbers index the array unchecked and must be 0 to 9.
bool CellRecord::SameContents(const CellRecord& other) const {
    return Identifier == other.Identifier && TypeCode == other.TypeCode &&
           InputSource == other.InputSource && InputLevel == other.InputLevel &&
           InputUnit == other.InputUnit && Params == other.Params &&
           SampleFileName == other.SampleFileName && KeyRuleCode == other.KeyRuleCode;
}

DefaultCellTable InitDefaultCells() {
    DefaultCellTable defaults{};
    for (int code = 0; code <= kMaxTypeCode; ++code) ResetSources(defaults[code]);

    CellRecord& osc = defaults[kOscillator];
    osc.TypeCode = kOscillator;
    // Element 0 is the unused slot, so this sets inputs 1 and 4 to 6000.
    osc.InputLevel = {0, 6000, 0, 0, 6000, 0};
    osc.InputUnit = {0, 1, 0, 0, 0, 0};
    osc.Params[kOscWaveform] = 0;
    osc.Params[kOscBipolar] = 1;

    CellRecord& filter = defaults[kLowPassFilter];
    filter.TypeCode = kLowPassFilter;
    filter.InputLevel = {0, 0, 12000, 0, 0, 6000};

    CellRecord& env = defaults[kEnvelopeGenerator];
    env.TypeCode = kEnvelopeGenerator;
    // Steps 1 to 8 fill Params[10] to Params[17], ending just below the step count at 18.
    for (int j = 1; j <= kEnvMaxSteps; ++j) env.Params[kEnvFirstTime + j - 1] = 100;
    env.Params[kEnvStepCount] = 8;
    env.Params[kEnvLevelUnit] = 8;

    CellRecord& dump = defaults[kFileDump];
    dump.TypeCode = kFileDump;
    dump.Params[kFileDumpFormat] = 0;
    dump.SampleFileName = "SOUND.WAV";
    return defaults;
}

const DefaultCellTable& TheDefaultCells() {
    static const DefaultCellTable defaults = InitDefaultCells();
    return defaults;
}

void ResetSources(CellRecord& record) {
    for (int i = 1; i <= kMaxInputs; ++i) record.InputSource[i] = SourceRef{};
}

void ClearCell(Patch& patch, int k) {
    patch[k] = TheDefaultCells()[kEmptyCell];
}

bool PlaceModule(Patch& patch, int k, int typeCode) {
    // Tested before typeCode indexes the table; a refused code leaves the patch untouched.
    if (!IsModuleType(typeCode)) return false;
    patch[k] = TheDefaultCells()[typeCode];
    return true;
}

void DeleteModule(Patch& patch, int k) {
    ClearCell(patch, k);
    DisconnectFrom(patch, k);
}

bool MoveModule(Patch& patch, int from, int to) {
    if (from == to || !patch[from].IsOccupied() || patch[to].IsOccupied()) return false;
    patch[to] = patch[from];
    ClearCell(patch, from);
    // The scan includes the record just copied: a module moved from 2 to 7 that feeds itself still
    // names 2 until this makes it 7.
    RetargetSources(patch, from, to);
    return true;
}

void DisconnectFrom(Patch& patch, int c) {
    for (CellRecord& cell : patch)
        for (int i = 1; i <= kMaxInputs; ++i)
            if (cell.InputSource[i].Cell == c) cell.InputSource[i] = SourceRef{};
}

// oldCell must be a real cell: kNoSource would match every unconnected input and connect it to
// newCell.
void RetargetSources(Patch& patch, int oldCell, int newCell) {
    for (CellRecord& cell : patch)
        for (int i = 1; i <= kMaxInputs; ++i)
            if (cell.InputSource[i].Cell == oldCell)
                cell.InputSource[i].Cell = static_cast<std::int16_t>(newCell);
}

Patch EmptyPatch() {
    Patch patch;
    for (int k = 0; k < kCellCount; ++k) ClearCell(patch, k);
    return patch;
}

// DescriptionIndex is left out, so patches that differ only in it count as the same.
bool SamePatch(const Patch& a, const Patch& b) {
    for (int k = 0; k < kCellCount; ++k)
        if (!a[k].SameContents(b[k])) return false;
    return true;
}

}  // namespace corvane

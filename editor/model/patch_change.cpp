// An edit of the patch as the cells it changed, before and after.
#include "editor/model/patch_change.h"

#include "editor/model/patch_edits.h"

namespace corvane {
namespace {

// Each edit runs on a copy of the patch, which is then compared with the original cell by cell, so
// side effects in other cells are recorded without special handling. No value means the edit was
// refused, while an accepted edit that alters nothing gives a change with no cells. Redo and Undo
// overwrite whole records, so changes must be undone in reverse order and redone in their first
// order.
bool InGrid(int cell) {
    return cell >= 0 && cell < kCellCount;
}

// DescriptionIndex counts here, unlike in SameContents, because undoing restores the complete
// record.
bool SameCell(const CellRecord& a, const CellRecord& b) {
    return a.SameContents(b) && a.DescriptionIndex == b.DescriptionIndex;
}

const std::string& TypeName(const CellRecord& cell) {
    return CatalogueEntry(cell.TypeCode).DisplayName;
}

}  // namespace

PatchChange ChangeBetween(std::string name, const Patch& before, const Patch& after) {
    PatchChange change;
    change.Name = std::move(name);
    // Moving a module from 2 to 7 while it feeds cell 4 records cells 2, 4 and 7.
    for (int k = 0; k < kCellCount; ++k)
        if (!SameCell(before[k], after[k])) change.Cells.push_back({k, before[k], after[k]});
    return change;
}

void Redo(Patch& cells, const PatchChange& change) {
    for (const PatchChange::Cell& cell : change.Cells) cells[cell.Index] = cell.After;
}

void Undo(Patch& cells, const PatchChange& change) {
    for (const PatchChange::Cell& cell : change.Cells) cells[cell.Index] = cell.Before;
}

std::optional<PatchChange> PlaceChange(const Patch& cells, int cell, int typeCode) {
    Patch after = cells;
    if (!InGrid(cell) || !PlaceModule(after, cell, typeCode)) return std::nullopt;
    // The name comes from the copy, since the original cell still holds what was there before.
    return ChangeBetween("Place " + TypeName(after[cell]), cells, after);
}

std::optional<PatchChange> DeleteChange(const Patch& cells, int cell) {
    if (!InGrid(cell) || !cells[cell].IsOccupied()) return std::nullopt;
    Patch after = cells;
    DeleteModule(after, cell);
    // Here the name must come from the original, as the copy's cell is already empty.
    return ChangeBetween("Delete " + TypeName(cells[cell]), cells, after);
}

std::optional<PatchChange> MoveChange(const Patch& cells, int from, int to) {
    if (!InGrid(from) || !InGrid(to)) return std::nullopt;
    Patch after = cells;
    if (!MoveModule(after, from, to)) return std::nullopt;
    return ChangeBetween("Move " + TypeName(cells[from]), cells, after);
}

std::optional<PatchChange> ConnectChange(const Patch& cells, PendingEnd source,
                                         PendingEnd destination) {
    if (!InGrid(source.Cell) || !InGrid(destination.Cell)) return std::nullopt;
    // MakeConnection works on an EditorState, so a temporary one carries the copy and both ends;
    // only its cells are used afterwards.
    EditorState state;
    state.Cells = cells;
    state.PendingSource = source;
    state.PendingDestination = destination;
    if (!MakeConnection(state)) return std::nullopt;
    return ChangeBetween(
        "Connect " + TypeName(cells[source.Cell]) + " to " + TypeName(cells[destination.Cell]),
        cells, state.Cells);
}

std::optional<PatchChange> SettingsChange(const Patch& cells, int cell, const CellRecord& edited) {
    if (!InGrid(cell) || !cells[cell].IsOccupied()) return std::nullopt;
    Patch after = cells;
    ApplyModuleSettings(after, cell, edited);
    return ChangeBetween("Change " + TypeName(cells[cell]), cells, after);
}

std::optional<PatchChange> RemoveInputChange(const Patch& cells, int cell, int input) {
    // The grid test comes first because the input limit is looked up through the cell's type.
    // Inputs count from 1, so 0 is refused.
    if (!InGrid(cell) || input < 1 || input > CatalogueEntry(cells[cell].TypeCode).InputCount)
        return std::nullopt;
    Patch after = cells;
    RemoveInput(after, cell, input);
    return ChangeBetween("Remove input " + CatalogueEntry(cells[cell].TypeCode).InputNames[input],
                         cells, after);
}

}  // namespace corvane

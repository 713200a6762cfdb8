// An edit of the patch as the cells it changed, before and after, so that it can be undone and
// done again; and each edit of the main window recorded as such a change.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/model/editor_state.h"
#include "editor/model/patch.h"

namespace corvane {

struct PatchChange {
    struct Cell {
        int Index = 0;
        CellRecord Before;
        CellRecord After;
    };
    // What the edit did, as the Edit menu names it: "Move Oscillator".
    std::string Name;
    // Only the cells that differ; a move or a delete also holds every cell whose inputs followed.
    std::vector<Cell> Cells;
};

// The change that turns before into after.
PatchChange ChangeBetween(std::string name, const Patch& before, const Patch& after);

// Puts the changed cells' After (Redo) or Before (Undo) records into cells.
void Redo(Patch& cells, const PatchChange& change);
void Undo(Patch& cells, const PatchChange& change);

// The edits, recorded from the patch as it is; the patch itself is left alone. Each is the
// model's own operation (patch.h, patch_edits.h, editor_state.h) run on a copy. An edit that
// the operation refuses gives no change.
std::optional<PatchChange> PlaceChange(const Patch& cells, int cell, int typeCode);
std::optional<PatchChange> DeleteChange(const Patch& cells, int cell);
std::optional<PatchChange> MoveChange(const Patch& cells, int from, int to);
std::optional<PatchChange> ConnectChange(const Patch& cells, PendingEnd source,
                                         PendingEnd destination);
std::optional<PatchChange> SettingsChange(const Patch& cells, int cell, const CellRecord& edited);
std::optional<PatchChange> RemoveInputChange(const Patch& cells, int cell, int input);

}  // namespace corvane

// A cell told in words: what a screen reader says and a tooltip shows about a cell of the grid.
#pragma once

#include <string>
#include <vector>

#include "editor/model/patch.h"

namespace corvane {

// "Cell 1, 3": row and column of cell k, both counted from 1, as the validation report names it.
std::string CellPlace(int k);

// The module's type and its identifier ("Low-pass filter Pluck filter"), or "empty".
std::string ModuleTitle(const CellRecord& cell);

// One text per connected input of cell k, in input order: "audio input from cell 1, 1", with
// " sync output" added when the source's sync output feeds it.
std::vector<std::string> InputLinks(const Patch& cells, int k);

// One text per input anywhere that cell k feeds, by destination cell and input:
// "main output to cell 1, 4 audio input".
std::vector<std::string> OutputLinks(const Patch& cells, int k);

// "Cell 1, 3: Low-pass filter Pluck filter, audio input from cell 1, 1".
std::string CellAccessibleName(const Patch& cells, int k);

// What the cell feeds ("Feeds: main output to cell 1, 4 audio input"), or "Feeds nothing";
// "" for an empty cell.
std::string CellAccessibleDescription(const Patch& cells, int k);

// The tooltip: the title, then one line per connection in and out.
std::string CellToolTip(const Patch& cells, int k);

// What the status line says while the keyboard carries cell k's module, to move it (move) or
// to connect it: what is carried, and how to set it down or put it back.
std::string CarryStatusText(const Patch& cells, int k, bool move);

}  // namespace corvane

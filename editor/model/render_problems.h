// What in a patch the engine would refuse to render, or would render wrongly.
#pragma once

#include <string>
#include <vector>

#include "editor/model/patch.h"

namespace corvane {

// "Module [ r, c]" with the row and column counted from 1, then " (label)" when the cell has a
// label (its control characters escaped as \xNN): how the validation report and the writer's
// refusals name a cell.
std::string ModuleName(const Patch& cells, int k);

// One sentence for each value the engine would refuse, in cell order: an unknown module type or
// waveform code, an envelope of more than eight steps or a used step shorter than 1 ms, a
// constant input level outside -12000 ... 12000, a connection to no output of an occupied cell,
// and a File dump's sample file name that is not a plain file name. Then one for each pair of
// File dumps that would write the same sample file, naming both. Empty when the patch renders.
std::vector<std::string> RenderProblems(const Patch& cells);

}  // namespace corvane

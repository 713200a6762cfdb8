// The patch check: a missing File dump, modules whose outputs feed nothing, and whatever the
// engine would refuse to render.
#include "editor/model/validation.h"

#include <array>

#include "editor/model/description_writer.h"
#include "editor/model/render_problems.h"

namespace corvane {

// Gathers the warnings in two passes over the cells, then turns them into one text. The first pass
// notes which cells feed some input, the second names the occupied ones that feed none.
// RenderProblems adds its findings last, and the report falls back to kNoProblemsText when the
// list is empty.
std::vector<std::string> ValidationWarnings(const Patch& cells) {
    std::array<bool, kCellCount> hasOutputUsed{};
    bool fileDumpFound = false;
    for (const CellRecord& cell : cells) {
        if (cell.TypeCode == kFileDump) fileDumpFound = true;
        for (int i = 1; i <= kMaxInputs; ++i) {
            int source = cell.InputSource[i].Cell;
            // A source outside 0 ... kCellCount - 1 marks nothing; used as an index it would write
            // past the array.
            if (source >= 0 && source < kCellCount) hasOutputUsed[source] = true;
        }
    }
    std::vector<std::string> warnings;
    if (!fileDumpFound) warnings.push_back(kNoFileDumpWarning);
    for (int k = 0; k < kCellCount; ++k) {
        const CellRecord& cell = cells[k];
        // Needs the finished first pass, since a module's reader may sit in a later cell. A File
        // dump is exempt.
        if (!cell.IsOccupied() || cell.TypeCode == kFileDump || hasOutputUsed[k]) continue;
        warnings.push_back("WARNING: " + ModuleName(cells, k) + " has no outputs connected");
    }
    for (const std::string& problem : RenderProblems(cells))
        warnings.push_back("WARNING: " + problem);
    return warnings;
}

std::string ValidationReport(const Patch& cells) {
    std::string report;
    for (const std::string& line : ValidationWarnings(cells)) AppendLine(report, line);
    return report.empty() ? kNoProblemsText : report;
}

}  // namespace corvane

// The patch check: a missing File dump, and modules whose outputs feed nothing.
#include "validation.h"

#include <array>

#include "description_writer.h"
#include "number_text.h"

namespace corvane {

std::vector<std::string> ValidationWarnings(const Patch& cells) {
    std::array<bool, kCellCount> hasOutputUsed{};
    bool fileDumpFound = false;
    for (const CellRecord& cell : cells) {
        if (cell.TypeCode == kFileDump) fileDumpFound = true;
        for (int i = 1; i <= kMaxInputs; ++i) {
            int source = cell.InputSource[i].Cell;
            if (source >= 0 && source < kCellCount) hasOutputUsed[source] = true;
        }
    }
    std::vector<std::string> warnings;
    if (!fileDumpFound) warnings.push_back("WARNING: No File Dump module detected");
    for (int k = 0; k < kCellCount; ++k) {
        const CellRecord& cell = cells[k];
        if (!cell.IsOccupied() || cell.TypeCode == kFileDump || hasOutputUsed[k]) continue;
        std::string line = "WARNING: Module [" + IntText(k / kGridColumns + 1) + "," +
                           IntText(k % kGridColumns + 1) + "]";
        if (!cell.Identifier.empty()) line += " (" + cell.Identifier + ")";
        warnings.push_back(line + " has no outputs connected");
    }
    return warnings;
}

std::string ValidationReport(const Patch& cells) {
    std::string report;
    for (const std::string& line : ValidationWarnings(cells)) AppendLine(report, line);
    return report.empty() ? kNoProblemsText : report;
}

}  // namespace corvane

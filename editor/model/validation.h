// The patch check: a missing File dump, modules whose outputs feed nothing, and whatever the
// engine would refuse to render.
#pragma once

#include <string>
#include <vector>

#include "editor/model/patch.h"

namespace corvane {

inline constexpr const char* kNoProblemsText = "No problems detected.";
inline constexpr const char* kNoFileDumpWarning = "WARNING: No File Dump module detected";

// The warnings, in report order: the missing File dump first, then each module whose outputs
// feed no input, row by row and left to right, then each of RenderProblems. Empty when there is
// nothing to report, and then the patch renders.
std::vector<std::string> ValidationWarnings(const Patch& cells);

// The report as the report window shows it: the warnings joined with CR LF, or
// "No problems detected." when there are none.
std::string ValidationReport(const Patch& cells);

}  // namespace corvane

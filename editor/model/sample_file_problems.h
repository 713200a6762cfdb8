// Why the engine could not open or write a sample file, found afterwards from the file system.
#pragma once

#include <string>
#include <vector>

#include "editor/model/patch.h"

namespace corvane {

// The File dumps' sample file paths in the order the engine opens them. Needs the
// DescriptionIndex values that BuildDescription has just stored.
std::vector<std::string> SamplePathsInEngineOrder(const Patch& cells,
                                                  const std::string& sampleDirectory);

// Why path cannot be opened for writing, or "" when nothing is seen in the way. Looks only:
// nothing is created, truncated or opened.
std::string OpenProblem(const std::string& path);

// Why path could not be written to the end, or "" when no reason is seen: a full file system,
// or the file size limit reached.
std::string WriteProblem(const std::string& path);

// cvnrender's line for an engine that ended with the status of an unopenable (2) or unwritable
// (4) sample file: the first of paths with a problem and the system's reason, or "" when none is
// found or the status is another.
std::string SampleFileProblemLine(int engineStatus, const std::vector<std::string>& paths);

}  // namespace corvane

// Where a File dump's sample file is: the one rule the description, playback and the File
// dump dialog all follow.
#pragma once

#include <string>

#include "patch.h"
#include "paths.h"

namespace corvane {

// The path a File dump writes: its file name in the normalised sample file directory.
std::string SampleFilePath(const std::string& sampleFileName,
                           const std::string& sampleFileDirectory,
                           PathStyle style = PathStyle::Native);

// The same under the "SampleFileDirectory" setting as it stands now.
std::string SampleFilePathInSettings(const std::string& sampleFileName);

// A File dump with a sample file name whose file is there to be played.
bool CanPlaySample(const CellRecord& cell);

}  // namespace corvane

// Where a File dump's sample file is: the one rule the description, playback and the File
// dump dialog all follow.
#pragma once

#include <string>
#include <string_view>

#include "editor/model/patch.h"
#include "editor/model/paths.h"

namespace corvane {

// The path a File dump writes: its file name in the normalised sample file directory.
std::string SampleFilePath(const std::string& sampleFileName,
                           const std::string& sampleFileDirectory,
                           PathStyle style = PathStyle::Native);

// Why the engine would not read dir back exactly from a description line, or "" when it would:
// it reads a backslash as a slash, and a line end ends the path (so no control byte at all).
// The reason reads after the folder, as in: ... holds a backslash, which the engine reads as a
// slash.
std::string UncarriedCharacter(std::string_view dir);

// The same under the "SampleFileDirectory" setting as it stands now.
std::string SampleFilePathInSettings(const std::string& sampleFileName);

// A File dump with a sample file name whose file is there to be played.
bool CanPlaySample(const CellRecord& cell);

}  // namespace corvane

// What every render does before the engine runs, for the editor's Generate and for cvnrender
// alike: the description of the patch, the checks it must pass, and the sample folder made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/model/description_writer.h"
#include "editor/model/patch.h"

namespace corvane {

struct RenderPreparation {
    std::string SampleDirectory;  // as the setting or --output-dir gave it
    // Refused (Refusals say why) when the engine would refuse the patch or render it wrongly.
    Description Text;
    // The File dumps' paths the engine could not read whole (longer than kMaxSamplePathLength):
    // it would write those samples elsewhere.
    std::vector<std::string> OverlongPaths;
    // Why the engine would not read the sample directory as written (UncarriedCharacter), when
    // a File dump would write into it; "" otherwise. The description is refused then too.
    std::string DirectoryProblem;
};

// Builds the description of cells for sampleCount samples written into sampleDirectory
// (numbering the cells' DescriptionIndex) and runs the checks on it. A sample count comes from
// ParseSampleLength.
RenderPreparation PrepareRender(Patch& cells, std::int32_t sampleCount,
                                const std::string& sampleDirectory);

// The engine only creates files: a first run's sample folder is made here. A folder that
// cannot be made is not reported; the engine then names the file it cannot open.
void MakeSampleDirectory(const RenderPreparation& preparation);

}  // namespace corvane

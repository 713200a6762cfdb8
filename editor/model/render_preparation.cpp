// What every render does before the engine runs.
#include "editor/model/render_preparation.h"

#include <filesystem>
#include <system_error>

#include "editor/model/paths.h"
#include "editor/model/sample_file_name.h"
#include "editor/model/sample_file_path.h"

namespace corvane {

// Collects the description of a patch and the findings about its sample paths in one
// RenderPreparation, which MakeSampleDirectory later uses to create the folder. Problems are only
// recorded here, and MakeSampleDirectory does not look at them, so the caller has to check
// Text.Refused() itself.
RenderPreparation PrepareRender(Patch& cells, std::int32_t sampleCount,
                                const std::string& sampleDirectory) {
    RenderPreparation preparation;
    preparation.SampleDirectory = sampleDirectory;
    preparation.OverlongPaths = OverlongSamplePaths(cells, sampleDirectory);
    preparation.Text = BuildDescription(cells, sampleCount, sampleDirectory);
    bool hasFileDump = false;
    for (const CellRecord& cell : cells) hasFileDump = hasFileDump || cell.TypeCode == kFileDump;
    // Without a File dump the problem stays empty and the directory cannot cause a refusal. When
    // the description is already refused, the problem is still recorded but adds no further
    // refusal.
    if (hasFileDump) preparation.DirectoryProblem = UncarriedCharacter(sampleDirectory);
    // The engine would write a folder with a backslash somewhere else: no render at all.
    if (!preparation.DirectoryProblem.empty() && !preparation.Text.Refused())
        preparation.Text.Refusals.push_back("the sample file directory " +
                                            QuotedForMessage(sampleDirectory) + " holds " +
                                            preparation.DirectoryProblem);
    return preparation;
}

void MakeSampleDirectory(const RenderPreparation& preparation) {
    std::error_code ignored;
    std::filesystem::create_directories(NormDir(preparation.SampleDirectory), ignored);
}

}  // namespace corvane

// What every render does before the engine runs.
#include "render_preparation.h"

#include <filesystem>
#include <system_error>

#include "paths.h"

namespace corvane {

RenderPreparation PrepareRender(Patch& cells, std::int32_t sampleCount,
                                const std::string& sampleDirectory) {
    RenderPreparation preparation;
    preparation.SampleDirectory = sampleDirectory;
    preparation.OverlongPaths = OverlongSamplePaths(cells, sampleDirectory);
    preparation.Text = BuildDescription(cells, sampleCount, sampleDirectory);
    return preparation;
}

void MakeSampleDirectory(const RenderPreparation& preparation) {
    std::error_code ignored;
    std::filesystem::create_directories(NormDir(preparation.SampleDirectory), ignored);
}

}  // namespace corvane

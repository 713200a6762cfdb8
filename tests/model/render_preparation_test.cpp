// Tests of the preparation every render shares: the description, its checks, the sample folder.
#include "editor/model/render_preparation.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/model/catalogue.h"
#include "temp_folder.h"

namespace corvane {
namespace {

using testing_support::TempFolder;

Patch OscillatorIntoFileDump(const std::string& sampleFileName) {
    Patch cells = EmptyPatch();
    PlaceModule(cells, 0, kOscillator);
    PlaceModule(cells, 1, kFileDump);
    // Input 1 of the File dump takes output 1 of cell 0: the first number is a cell index counted
    // from 0, the second an output counted from 1.
    cells[1].InputSource[1] = {0, 1};
    cells[1].SampleFileName = sampleFileName;
    return cells;
}

TEST(RenderPreparation, DescribesThePatchAsTheWriterDoes) {
    Patch cells = OscillatorIntoFileDump("TAKE.WAV");
    // Copied before PrepareRender, because both calls take their patch for writing and set
    // DescriptionIndex in it. Each gets its own copy, so the last check compares two independent
    // results.
    Patch written = cells;
    const RenderPreparation preparation = PrepareRender(cells, 4410, "/samples");
    EXPECT_EQ(preparation.SampleDirectory, "/samples");
    EXPECT_TRUE(preparation.OverlongPaths.empty());
    EXPECT_EQ(DescriptionText(preparation.Text),
              DescriptionText(BuildDescription(written, 4410, "/samples")));
    EXPECT_EQ(cells[1].DescriptionIndex, written[1].DescriptionIndex);
}

TEST(RenderPreparation, ReportsBothChecks) {
    // One character over the limit by itself, before the separator and file name are added.
    const std::string longDirectory = "/" + std::string(kMaxSamplePathLength, 'd');
    Patch longPath = OscillatorIntoFileDump("TAKE.WAV");
    const RenderPreparation overlong = PrepareRender(longPath, 1, longDirectory);
    ASSERT_EQ(overlong.OverlongPaths.size(), 1u);
    EXPECT_EQ(overlong.OverlongPaths[0], longDirectory + "/TAKE.WAV");
    // An overlong path is only listed; the description is still written.
    EXPECT_FALSE(overlong.Text.Refused());

    // The reverse case: the path is short enough, but the name climbs out of the sample folder, so
    // the text is refused and no path is listed.
    Patch refused = OscillatorIntoFileDump("../X.WAV");
    const RenderPreparation refusal = PrepareRender(refused, 1, "/samples");
    EXPECT_TRUE(refusal.Text.Refused());
    EXPECT_TRUE(refusal.OverlongPaths.empty());
}

TEST(RenderPreparation, MakesTheSampleFolderWithItsParents) {
    TempFolder folder;
    Patch cells = OscillatorIntoFileDump("TAKE.WAV");
    // Neither a nor a/b exists yet, and the trailing slash must not matter.
    const RenderPreparation preparation = PrepareRender(cells, 1, folder / "a/b/");
    MakeSampleDirectory(preparation);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b"));
    MakeSampleDirectory(preparation);  // already there: nothing to do, nothing thrown
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b"));
}

}  // namespace
}  // namespace corvane

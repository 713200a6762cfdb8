// Tests of where a File dump's sample file is, under the setting as it stands.
#include "editor/model/sample_file_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "editor/model/catalogue.h"
#include "editor/model/settings.h"
#include "temp_folder.h"

namespace corvane {
namespace {

using testing_support::TempFolder;
using testing_support::WriteBytes;

// The settings in a fresh configuration folder, with the sample folder set to samples/.
class SampleFilePathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = std::make_unique<testing_support::ConfigHome>(folder_ / "config");
        PutIni(kSampleFileDirectoryKey, folder_ / "samples/");
    }
    void TearDown() override { home_.reset(); }
    TempFolder folder_;
    std::unique_ptr<testing_support::ConfigHome> home_;
};

TEST_F(SampleFilePathTest, FollowsTheSettingAsTheDescriptionDoes) {
    EXPECT_EQ(SampleFilePathInSettings("TAKE.WAV"), folder_ / "samples/TAKE.WAV");
    EXPECT_EQ(SampleFilePathInSettings("TAKE.WAV"),
              SampleFilePath("TAKE.WAV", GetIni(kSampleFileDirectoryKey)));
    PutIni(kSampleFileDirectoryKey, "/elsewhere");
    EXPECT_EQ(SampleFilePathInSettings("TAKE.WAV"), "/elsewhere/TAKE.WAV");
}

TEST_F(SampleFilePathTest, OnlyAFileDumpWithItsFileThereCanPlay) {
    Patch cells = EmptyPatch();
    PlaceModule(cells, 0, kFileDump);
    PlaceModule(cells, 1, kOscillator);
    cells[0].SampleFileName = "TAKE.WAV";
    EXPECT_FALSE(CanPlaySample(cells[0]));  // not rendered yet
    std::filesystem::create_directories(folder_ / "samples");
    WriteBytes(folder_ / "samples/TAKE.WAV", "RIFF");
    EXPECT_TRUE(CanPlaySample(cells[0]));
    cells[0].SampleFileName = "";
    EXPECT_FALSE(CanPlaySample(cells[0]));
    EXPECT_FALSE(CanPlaySample(cells[1]));
}

}  // namespace
}  // namespace corvane

// Tests of where a File dump's sample file is, under the setting as it stands.
#include "sample_file_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "catalogue.h"
#include "settings.h"
#include "temp_folder.h"

namespace corvane {
namespace {

using testing_support::TempFolder;
using testing_support::WriteBytes;

// The settings in a fresh configuration folder, with the sample folder set to samples/.
class SampleFilePathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (old) saved_ = old;
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        PutIni(kSampleFileDirectoryKey, folder_ / "samples/");
    }
    void TearDown() override {
        if (hadOld_)
            setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    TempFolder folder_;
    std::string saved_;
    bool hadOld_ = false;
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

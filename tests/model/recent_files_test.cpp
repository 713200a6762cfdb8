// Tests of the recent projects: their order and length, their keys in the settings file beside
// the others, missing files dropped, and where the file dialogs start.
#include "editor/model/recent_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "editor/model/recovery.h"
#include "editor/model/settings.h"
#include "temp_folder.h"

namespace corvane {
namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;
using List = std::vector<std::string>;

TEST(RecentFiles, NewestFirstWithoutRepeatsAndAtMostEight) {
    struct Case {
        const char* name;
        List before;
        std::string path;
        List after;
    };
    // A path is taken out of its old place before it goes to the front, so the list never holds it
    // twice. With eight entries already there, "/9" pushes out "/8", the one unused for longest.
    const Case cases[] = {
        {"into an empty list", {}, "/a.CVN", {"/a.CVN"}},
        {"goes first", {"/a.CVN", "/b.CVN"}, "/c.CVN", {"/c.CVN", "/a.CVN", "/b.CVN"}},
        {"an entry already there moves up",
         {"/a.CVN", "/b.CVN", "/c.CVN"},
         "/b.CVN",
         {"/b.CVN", "/a.CVN", "/c.CVN"}},
        {"the oldest falls off",
         {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"},
         "/9",
         {"/9", "/1", "/2", "/3", "/4", "/5", "/6", "/7"}},
        {"the first again changes nothing", {"/a.CVN", "/b.CVN"}, "/a.CVN", {"/a.CVN", "/b.CVN"}},
        {"an empty path is no entry", {"/a.CVN"}, "", {"/a.CVN"}},
    };
    for (const Case& c : cases) EXPECT_EQ(WithRecentFile(c.before, c.path), c.after) << c.name;
}

class RecentSettings : public ::testing::Test {
  protected:
    // gtest builds a new fixture for each test, so every test starts with its own folder. home_
    // lies inside folder_ and therefore has to go first, in TearDown.
    void SetUp() override {
        home_ = std::make_unique<testing_support::ConfigHome>(folder_ / "config");
    }
    void TearDown() override { home_.reset(); }
    // Makes a real file, because ExistingRecentFiles drops paths that do not exist. The contents
    // are no project: the list does not look into its files. A folder in the name has to exist
    // beforehand.
    std::string Project(const std::string& name) {
        const std::string path = folder_ / name;
        WriteBytes(path, "x");
        return path;
    }
    TempFolder folder_;
    std::unique_ptr<testing_support::ConfigHome> home_;
};

TEST_F(RecentSettings, KeptUnderKeysOfTheirOwnBesideTheOthers) {
    InitSettings("/home/u/synth");
    PutIni(kWindowXPositionKey, "12");
    const std::string a = Project("A.CVN"), b = Project("B.CVN");
    RememberRecentFile(a);
    RememberRecentFile(b);
    EXPECT_EQ(ReadRecentFiles(), (List{b, a}));
    // The number in the key is the place in the list, so each new project shifts the others by one
    // key.
    EXPECT_EQ(GetIni("RecentFile1"), b);
    EXPECT_EQ(GetIni("RecentFile2"), a);
    EXPECT_EQ(GetIni(kWindowXPositionKey), "12");
    EXPECT_EQ(GetIni(kInstallationDirectoryKey), "/home/u/synth");
    EXPECT_EQ(GetIni(kSampleFileDirectoryKey), MusicSampleFileDirectory());
}

TEST_F(RecentSettings, EveryKeyTheEditorWritesRefusesLineEnds) {
    InitSettings("/home/u/synth");
    PutIni(kWindowXPositionKey, "12");
    PutIni(kWindowYPositionKey, "34");
    const std::string a = Project("A.CVN");
    ASSERT_TRUE(RememberRecentFile(a));
    const std::string before = ReadBytes(SettingsFilePath());
    // Written as it stands, this text would end the value's line and add a section with a key of
    // its own to the settings file.
    const std::string forged = "\n[Corvane]\nEngineWindow=terminal\n";
    std::vector<std::string> keys = {kSampleFileDirectoryKey, kInstallationDirectoryKey,
                                     kWindowXPositionKey, kWindowYPositionKey, kRecoveryFileKey};
    for (int n = 1; n <= kMaxRecentFiles; ++n) keys.push_back(RecentFileKey(n));
    for (const std::string& key : keys)
        for (const std::string& end : {std::string("\n"), std::string("\r"), std::string("\r\n")}) {
            PutIni(key, "/x" + end + forged);
            // Comparing the bytes shows that a refused value changes nothing, not even the value
            // the key had before.
            EXPECT_EQ(ReadBytes(SettingsFilePath()), before) << key;
        }
    // A project whose path holds a line end is left out of the list, and the caller is told.
    const std::string odd = Project("B\nEngineWindow=terminal.CVN");
    EXPECT_FALSE(RememberRecentFile(odd));
    EXPECT_EQ(ReadRecentFiles(), (List{a}));
    EXPECT_EQ(ReadBytes(SettingsFilePath()), before);
    EXPECT_EQ(GetIni("EngineWindow"), "");
}

TEST_F(RecentSettings, MissingFilesAreDroppedForGood) {
    const std::string a = Project("A.CVN"), b = Project("B.CVN"), c = Project("C.CVN");
    for (const std::string& path : {a, b, c}) RememberRecentFile(path);
    std::filesystem::remove(b);
    EXPECT_EQ(ExistingRecentFiles(), (List{c, a}));
    EXPECT_EQ(ReadRecentFiles(), (List{c, a}));
    // The list was C, B, A under keys 1 to 3 and is now C, A. A leftover A under key 3 would be
    // skipped as a repeat when reading, so only a look at the key itself shows that it was
    // cleared.
    EXPECT_EQ(GetIni("RecentFile3"), "");
}

TEST_F(RecentSettings, HandEditedListsReadInOrderWithGapsAndRepeatsSkipped) {
    // Keys 1 and 3 are missing and 5 repeats 2. A gap must not end the reading, and of two equal
    // paths the first counts.
    PutIni("RecentFile2", "/x.CVN");
    PutIni("RecentFile4", "/y.CVN");
    PutIni("RecentFile5", "/x.CVN");
    EXPECT_EQ(ReadRecentFiles(), (List{"/x.CVN", "/y.CVN"}));
}

TEST_F(RecentSettings, DialogsStartInTheFolderOfTheNewestProject) {
    EXPECT_EQ(LastUsedFolder(), "");
    std::filesystem::create_directory(folder_ / "songs");
    RememberRecentFile(Project("songs/A.CVN"));
    EXPECT_EQ(LastUsedFolder(), folder_ / "songs");
    // The file may be gone; its folder still serves.
    std::filesystem::remove(folder_ / "songs/A.CVN");
    EXPECT_EQ(LastUsedFolder(), folder_ / "songs");
    std::filesystem::remove(folder_ / "songs");
    // With the folder gone too, the answer is empty, the same as for an empty list.
    EXPECT_EQ(LastUsedFolder(), "");
}

}  // namespace
}  // namespace corvane

// Tests of the preferences: what may be written, the keys written, and which player wins.
#include "editor/model/preferences.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "editor/model/settings.h"
#include "temp_folder.h"

namespace corvane {
namespace {

using testing_support::TempFolder;
using testing_support::WriteBytes;

// Gives each test a configuration folder of its own and a set of preferences without problems,
// which the test then spoils in one place.
class PreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = std::make_unique<testing_support::ConfigHome>(config_.Path());
        ::mkdir((folder_ / "samples").c_str(), 0700);
        // A plain file, for the cases where a path exists but is not a folder or a program that
        // can be run.
        WriteBytes(folder_ / "file", "");
        prefs_.SampleFileDirectory = folder_ / "samples";
        prefs_.InstallationDirectory = folder_.Path();
    }
    void TearDown() override {
        home_.reset();
        // The environment belongs to the whole process, so a player set by one test would
        // otherwise reach the next test run in it.
        unsetenv(kPlayerVariable);
    }
    // Members are destroyed in reverse order, so both folders outlive home_, which was built from
    // the path of config_.
    TempFolder config_;
    TempFolder folder_;
    std::unique_ptr<testing_support::ConfigHome> home_;
    Preferences prefs_;
};

TEST_F(PreferencesTest, ProblemsNameTheFieldAndWhy) {
    // The untouched preferences must pass first; otherwise a problem found below could not be put
    // down to the field that a case changes.
    EXPECT_TRUE(PreferenceProblems(prefs_).empty());
    const struct {
        // The first three fill the preferences, and expected is the message they must give, with
        // an empty text meaning no problem. For a path below something that is not a folder, the
        // message names the part that is in the way: "file/samples" is blamed on "file".
        std::string sampleFolder, installFolder, player, expected;
    } cases[] = {
        // A folder still to be made is fine when the one above it can be written.
        {folder_ / "samples/new/deeper", folder_.Path(), "", ""},
        {"samples", folder_.Path(), "", "Sample folder: must be a full path, starting with /."},
        {"", folder_.Path(), "", "Sample folder: is empty."},
        {folder_ / "file", folder_.Path(), "",
         "Sample folder: " + (folder_ / "file") + " is not a folder."},
        {folder_ / "file/samples", folder_.Path(), "",
         "Sample folder: " + (folder_ / "file") + " is not a folder."},
        {folder_ / "samples", folder_ / "gone", "",
         "Installation folder: " + (folder_ / "gone") + " is not a folder."},
        {folder_ / "samples", "relative", "",
         "Installation folder: must be a full path, starting with /."},
        {folder_ / "samples", folder_.Path(), "sh", ""},
        {folder_ / "samples", folder_.Path(), "/bin/sh", ""},
        {folder_ / "samples", folder_.Path(), "no-such-player-here",
         "Player: no-such-player-here is not a program on the search path."},
        {folder_ / "samples", folder_.Path(), folder_ / "file",
         "Player: " + (folder_ / "file") + " is not a program that can be run."},
        {folder_ / "samples\nInstallationDirectory=/tmp", folder_.Path(), "",
         "Sample folder: may not hold a line break."},
    };
    for (const auto& c : cases) {
        Preferences prefs = prefs_;
        prefs.SampleFileDirectory = c.sampleFolder;
        prefs.InstallationDirectory = c.installFolder;
        prefs.SamplePlayer = c.player;
        const std::vector<std::string> problems = PreferenceProblems(prefs);
        // front() is undefined on an empty list, hence the test for empty first.
        EXPECT_EQ(problems.empty() ? "" : problems.front(), c.expected) << c.sampleFolder;
        // Each case has at most one bad field, so a second message would mean that one mistake was
        // reported twice or a good field was refused.
        EXPECT_LE(problems.size(), 1u) << c.sampleFolder;
    }
}

TEST_F(PreferencesTest, AFolderThatCannotBeWrittenIsSaidSo) {
    // Permission bits do not stop root from writing, so the messages expected below would never
    // come. For other users, mode 0500 lets the owner list and enter the folder but not write to
    // it.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    ::chmod((folder_ / "samples").c_str(), 0500);
    Preferences prefs = prefs_;
    // at() throws when the list is empty, so a missing problem fails the test instead of reading
    // past the end.
    EXPECT_EQ(PreferenceProblems(prefs).at(0),
              "Sample folder: " + (folder_ / "samples") + " cannot be written to.");
    // This folder does not exist yet, so the message has to give both the folder that was asked
    // for and the existing one above it that prevents making it.
    prefs.SampleFileDirectory = folder_ / "samples/new";
    EXPECT_EQ(PreferenceProblems(prefs).at(0), "Sample folder: " + (folder_ / "samples/new") +
                                                   " cannot be made: " + (folder_ / "samples") +
                                                   " cannot be written to.");
    ::chmod((folder_ / "samples").c_str(), 0700);
}

TEST_F(PreferencesTest, WrittenKeysReadBackAndTheEnvironmentsPlayerWins) {
    prefs_.EngineInTerminal = true;
    prefs_.SamplePlayer = "aplay";
    prefs_.AudioDevice = "USB Audio";
    prefs_.SplashWaitsForContinue = false;
    WritePreferences(prefs_);
    // The flags are stored as words, so the raw keys are checked before the round trip: reading
    // back alone would not notice a changed spelling that older settings files do not have.
    EXPECT_EQ(GetIni(kEngineWindowKey), "terminal");
    EXPECT_EQ(GetIni(kSplashWaitsKey), "no");
    const Preferences read = ReadPreferences();
    EXPECT_EQ(read.SampleFileDirectory, prefs_.SampleFileDirectory);
    EXPECT_EQ(read.InstallationDirectory, prefs_.InstallationDirectory);
    EXPECT_TRUE(read.EngineInTerminal);
    EXPECT_EQ(read.SamplePlayer, "aplay");
    EXPECT_EQ(read.AudioDevice, "USB Audio");
    EXPECT_FALSE(read.SplashWaitsForContinue);

    EXPECT_EQ(ChosenSamplePlayer(), "aplay");
    // The last argument lets setenv replace a value that is already there; with 0 the second call
    // below would leave "paplay" in place.
    setenv(kPlayerVariable, "paplay", 1);
    EXPECT_EQ(ChosenSamplePlayer(), "paplay");
    // A variable that is set but empty counts as no choice, and the stored player is used again.
    setenv(kPlayerVariable, "", 1);
    EXPECT_EQ(ChosenSamplePlayer(), "aplay");

    // Without the key, or with anything but a no, the splash waits as it always has.
    for (const char* value : {"", "yes", "1", "maybe"}) {
        // Put in directly rather than through WritePreferences, to try texts that a person could
        // type into the settings by hand.
        PutIni(kSplashWaitsKey, value);
        EXPECT_TRUE(SplashWaitsForContinue()) << value;
    }
    // Capitals and surrounding blanks must not matter: "No" and " off " are both a no.
    for (const char* value : {"No", " off ", "0", "false"}) {
        PutIni(kSplashWaitsKey, value);
        EXPECT_FALSE(SplashWaitsForContinue()) << value;
    }
}

}  // namespace
}  // namespace corvane

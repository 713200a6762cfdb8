// Tests of the settings file: in-place writing, case-blind reading, location and defaults.
#include "settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "profile_file.h"
#include "temp_folder.h"

namespace corvane {
namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

const std::string kSample =
    "; my settings\r\n"
    "[Other]\r\n"
    "SampleFileDirectory=/not/this/one\r\n"
    "\r\n"
    "[CORVANE]\r\n"
    "  samplefiledirectory =  /home/u/samples  \r\n"
    "odd line\r\n"
    "; comment = not a key\r\n"
    "Quoted=\"with blanks \"\r\n"
    "\r\n"
    "[Last]\r\n"
    "z=2\r\n";

TEST(ProfileFile, ReadsWithoutRegardToCase) {
    TempFolder folder;
    const std::string path = folder / "a.ini";
    WriteBytes(path, kSample);
    EXPECT_EQ(ReadProfileString(path, "Corvane", "SampleFileDirectory"), "/home/u/samples");
    EXPECT_EQ(ReadProfileString(path, "corvane", "QUOTED"), "with blanks ");
    EXPECT_EQ(ReadProfileString(path, "Corvane", "comment"), "");
    EXPECT_EQ(ReadProfileString(path, "Corvane", "z"), "");
    EXPECT_EQ(ReadProfileString(path, "Last", "Z"), "2");
    EXPECT_EQ(ReadProfileString(folder / "missing.ini", "Corvane", "z"), "");
}

TEST(ProfileFile, ValueIsCutAt127Characters) {
    TempFolder folder;
    const std::string path = folder / "a.ini";
    WriteBytes(path, "[Corvane]\nK=" + std::string(200, 'v') + "\n");
    EXPECT_EQ(ReadProfileString(path, "Corvane", "K"), std::string(127, 'v'));
}

TEST(ProfileFile, WritingOneKeyLeavesEveryOtherLine) {
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {"existing key", "corvane", "SAMPLEFILEDIRECTORY",
         "; my settings\r\n[Other]\r\nSampleFileDirectory=/not/this/one\r\n\r\n[CORVANE]\r\n"
         "SAMPLEFILEDIRECTORY=/x\r\nodd line\r\n; comment = not a key\r\n"
         "Quoted=\"with blanks \"\r\n\r\n[Last]\r\nz=2\r\n"},
        {"new key after the section's last key", "Corvane", "WindowXPosition",
         "; my settings\r\n[Other]\r\nSampleFileDirectory=/not/this/one\r\n\r\n[CORVANE]\r\n"
         "  samplefiledirectory =  /home/u/samples  \r\nodd line\r\n; comment = not a key\r\n"
         "Quoted=\"with blanks \"\r\nWindowXPosition=/x\r\n\r\n[Last]\r\nz=2\r\n"},
        {"new section at the end", "Corvane2", "K", kSample + "[Corvane2]\r\nK=/x\r\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder / "a.ini";
        WriteBytes(path, kSample);
        ASSERT_TRUE(WriteProfileString(path, c.section, c.key, "/x")) << c.name;
        EXPECT_EQ(ReadBytes(path), c.expected) << c.name;
        EXPECT_EQ(ReadProfileString(path, c.section, c.key), "/x") << c.name;
    }
}

TEST(ProfileFile, WritingCreatesTheFile) {
    TempFolder folder;
    const std::string path = folder / "new.ini";
    ASSERT_TRUE(WriteProfileString(path, "Corvane", "A", "1"));
    ASSERT_TRUE(WriteProfileString(path, "Corvane", "B", "2"));
    EXPECT_EQ(ReadBytes(path), "[Corvane]\nA=1\nB=2\n");
    EXPECT_FALSE(WriteProfileString(folder / "no/such/dir.ini", "Corvane", "A", "1"));
}

// Points the settings at a fresh configuration folder for one test.
class Settings : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old) saved_ = old;
        hadOld_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", folder_.Path().c_str(), 1);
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

TEST_F(Settings, FileLivesInTheConfigurationFolder) {
    EXPECT_EQ(SettingsFilePath(), folder_ / "corvane/CORVEDIT.INI");
    setenv("XDG_CONFIG_HOME", "", 1);
    const char* home = std::getenv("HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(SettingsFilePath(), "/home/someone/.config/corvane/CORVEDIT.INI");
    if (home) setenv("HOME", home, 1);
}

TEST_F(Settings, FirstStartWritesTheDirectoryDefaults) {
    EXPECT_EQ(GetIni(kSampleFileDirectoryKey), "");
    InitSettings("/home/u/synth");
    EXPECT_EQ(GetIni(kSampleFileDirectoryKey), "/home/u/synth/samples");
    EXPECT_EQ(GetIni(kInstallationDirectoryKey), "/home/u/synth");
    EXPECT_EQ(ReadBytes(SettingsFilePath()),
              "[Corvane]\nSampleFileDirectory=/home/u/synth/samples\n"
              "InstallationDirectory=/home/u/synth\n");
}

TEST_F(Settings, DefaultsReplaceOnlyMissingOrEmptyValues) {
    PutIni(kSampleFileDirectoryKey, "");
    PutIni(kInstallationDirectoryKey, "/opt/corvane");
    InitSettings("/");
    EXPECT_EQ(GetIni(kSampleFileDirectoryKey), "/samples");  // no doubled "/"
    EXPECT_EQ(GetIni(kInstallationDirectoryKey), "/opt/corvane");
}

}  // namespace
}  // namespace corvane

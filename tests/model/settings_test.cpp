// Tests of the settings file: in-place writing, case-blind reading, location and defaults.
#include "editor/model/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "editor/model/profile_file.h"
#include "temp_folder.h"

namespace corvane {
namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Each line tests one reading rule: the same key in another section, a section and key in
// different case, blanks around key and value, a line without an equals sign, a comment that
// contains one, and quotes that protect a trailing blank. The line ends are CR LF, which writing
// has to keep.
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
    // The key z exists, but only under [Last]; a search must stop at the end of its own section.
    EXPECT_EQ(ReadProfileString(path, "Corvane", "z"), "");
    EXPECT_EQ(ReadProfileString(path, "Last", "Z"), "2");
    // A missing file reads like a missing key, as an empty string.
    EXPECT_EQ(ReadProfileString(folder / "missing.ini", "Corvane", "z"), "");
}

TEST(ProfileFile, LongValuesReadBackWhole) {
    TempFolder folder;
    const std::string path = folder / "a.ini";
    const std::string value = "/" + std::string(2999, 'v');
    ASSERT_TRUE(WriteProfileString(path, "Corvane", "K", value));
    EXPECT_EQ(ReadProfileString(path, "Corvane", "K"), value);
}

TEST(ProfileFile, ConcurrentWritersKeepEveryKey) {
    // Each process rewrites its own key many times; with the file read and replaced by every
    // writer, an unserialised pair loses one key for good.
    constexpr int kWriters = 6;
    constexpr int kRounds = 40;
    TempFolder folder;
    const std::string path = folder / "a.ini";
    // No child writes this key, so it survives only if every writer carries over the lines it does
    // not own.
    ASSERT_TRUE(WriteProfileString(path, "Corvane", "First", "kept"));
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            // The write stands before "&& ok" so that it still runs after an earlier round has
            // failed; one failure is enough to leave ok false.
            for (int round = 0; round < kRounds; ++round)
                ok = WriteProfileString(path, "Corvane", "Key" + std::to_string(w),
                                        std::to_string(round)) &&
                     ok;
            // Ends the child on the spot. Returning would run the rest of the test and the
            // destructor of folder in the child too, and exit would run handlers inherited from
            // the parent.
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    // Every child must have ended before the file is read. A child killed by a signal fails as
    // well, since WEXITSTATUS means something only when WIFEXITED holds.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(ReadProfileString(path, "Corvane", "First"), "kept");
    // Each key must hold its writer's last round, 39. An older number would mean that another
    // process had put back a stale copy of the file.
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(ReadProfileString(path, "Corvane", "Key" + std::to_string(w)),
                  std::to_string(kRounds - 1))
            << "writer " << w;
    // Only the settings file is left: no temporary file of any writer.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"a.ini"});
}

TEST(ProfileFile, WritingKeepsTheModeAndFollowsALink) {
    TempFolder folder;
    const std::string path = folder / "a.ini";
    WriteBytes(path, "[Corvane]\nA=1\n");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(WriteProfileString(path, "Corvane", "B", "2"));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask 07777 takes in the set-id and sticky bits besides the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // A settings file kept elsewhere and linked into place, through a relative link and a
    // link to that link: the links stay, the file at the end gets the value and keeps its mode.
    std::filesystem::create_directories(folder / "kept");
    const std::string real = folder / "kept/real.ini";
    WriteBytes(real, "[Corvane]\nA=1\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // A relative target counts from the folder that holds the link, not from the current
    // directory, so this one means kept/real.ini under folder.
    std::filesystem::create_symlink("kept/real.ini", folder / "link.ini");
    std::filesystem::create_symlink(folder / "link.ini", folder / "link2.ini");
    // Two hops to follow: link2.ini leads to link.ini by an absolute path, and that leads to the
    // real file by a relative one. Replacing the path as given would turn a link into a plain
    // file.
    ASSERT_TRUE(WriteProfileString(folder / "link2.ini", "Corvane", "B", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link2.ini"));
    EXPECT_EQ(ReadBytes(real), "[Corvane]\nA=1\nB=2\n");
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A link whose file does not exist yet: the file is made where the link points.
    std::filesystem::create_symlink("kept/later.ini", folder / "dangling.ini");
    ASSERT_TRUE(WriteProfileString(folder / "dangling.ini", "Corvane", "C", "3"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "dangling.ini"));
    EXPECT_EQ(ReadBytes(folder / "kept/later.ini"), "[Corvane]\nC=3\n");
}

TEST(ProfileFile, WritingOneKeyLeavesEveryOtherLine) {
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        std::string expected;
    };
    // An existing key has its whole line replaced, with the caller's spelling and without the old
    // blanks, while the same key under [Other] stays. A new key goes after the section's last line
    // but before the blank line that closes it. A new section is appended. Added lines end in CR
    // LF like the rest.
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
    // A new file gets plain line feeds, and the second write finds the section made by the first
    // instead of adding another header.
    EXPECT_EQ(ReadBytes(path), "[Corvane]\nA=1\nB=2\n");
    // Missing parent folders make the write fail.
    EXPECT_FALSE(WriteProfileString(folder / "no/such/dir.ini", "Corvane", "A", "1"));
}

TEST(ProfileFile, RefusesWhatALineCannotCarry) {
    TempFolder folder;
    const std::string path = folder / "CORVEDIT.INI";
    WriteBytes(path, "[Corvane]\nA=1\n");
    // Written as it stands, this would end the value's line and then add a section header and a
    // second key.
    const std::string forged = "\n[Corvane]\nEngineWindow=terminal";
    struct Case {
        std::string section, key, value;
    };
    // Values fail on a line feed, a lone carriage return, both together, or a zero byte; that
    // string needs its length of 4, or it would stop at the zero. Keys fail when they would read
    // back differently: split at an equals sign, blank, or taken for a header or comment. A
    // section name fails on a line break or a closing bracket.
    const Case cases[] = {
        {"Corvane", "A", "/a" + forged}, {"Corvane", "A", "/a\r" + forged.substr(1)},
        {"Corvane", "A", "/a\r\n[x]"},   {"Corvane", "A", std::string("/a\0b", 4)},
        {"Corvane", "A\nB", "1"},        {"Corvane", "A=B", "1"},
        {"Corvane", " ", "1"},           {"Corvane", "[x]", "1"},
        {"Corvane", ";x", "1"},          {"Corvane\nEngineWindow=terminal", "A", "1"},
        {"Corvane]x", "A", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WriteProfileString(path, c.section, c.key, c.value)) << c.key << c.value;
        // A refusal must leave the file byte for byte as it was.
        EXPECT_EQ(ReadBytes(path), "[Corvane]\nA=1\n") << c.key << c.value;
    }
}

TEST(ProfileFile, RemovesTheTemporaryFilesOfAKilledWriter) {
    TempFolder folder;
    const std::string path = folder / "CORVEDIT.INI";
    WriteBytes(path, "[Corvane]\nA=1\n");
    // Left by writers killed part way, then names that are not ours to remove.
    for (const char* stale : {"CORVEDIT.INI.writing-a1B2c3", "CORVEDIT.INI.writing-zzzzzz"})
        WriteBytes(folder / stale, "[Corvane]\nA=half");
    // The user's own files, six letters after the name among them.
    for (const char* other : {"CORVEDIT.INI.bak", "CORVEDIT.INI.backup", "CORVEDIT.INI.a1B2c3",
                              "CORVEDIT.INI.writing-a1B2c", "CORVEDIT.INI.writing-a1B2c3d",
                              "OTHER.INI.writing-a1B2c3", "CORVEDIT.INI.writing-a-B2c3"})
        WriteBytes(folder / other, "keep");
    // The six letters fit the pattern of a temporary name, so only being a link keeps this entry
    // from removal.
    std::filesystem::create_symlink(folder / "CORVEDIT.INI.bak",
                                    folder / "CORVEDIT.INI.writing-linked");
    // A writer still at work holds a lock on its file.
    WriteBytes(folder / "CORVEDIT.INI.writing-InUse1", "busy");
    // A flock lock belongs to the open file description, so it also blocks a second open of the
    // same file within this process. No child process is needed to play the other writer.
    const int busy = open((folder / "CORVEDIT.INI.writing-InUse1").c_str(), O_RDONLY);
    ASSERT_EQ(flock(busy, LOCK_EX), 0);

    // The removal is a side effect of an ordinary write. The lock must be held until this returns,
    // so busy is closed only afterwards.
    ASSERT_TRUE(WriteProfileString(path, "Corvane", "B", "2"));
    close(busy);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    // Only the two names with exactly six letters or digits after ".writing-" are gone. Five
    // characters, seven, or a hyphen among the six do not match.
    EXPECT_EQ(left,
              (std::vector<std::string>{
                  "CORVEDIT.INI", "CORVEDIT.INI.a1B2c3", "CORVEDIT.INI.backup", "CORVEDIT.INI.bak",
                  "CORVEDIT.INI.writing-InUse1", "CORVEDIT.INI.writing-a-B2c3",
                  "CORVEDIT.INI.writing-a1B2c", "CORVEDIT.INI.writing-a1B2c3d",
                  "CORVEDIT.INI.writing-linked", "OTHER.INI.writing-a1B2c3"}));
    EXPECT_EQ(ReadBytes(path), "[Corvane]\nA=1\nB=2\n");
}

// Sets HOME while it lives.
class HomeIs {
  public:
    // The old value is copied before setenv replaces it. hadOld_ records whether there was one, as
    // an empty saved_ could also mean that HOME was set to nothing.
    explicit HomeIs(const char* home) {
        const char* old = std::getenv("HOME");
        hadOld_ = old != nullptr;
        if (old) saved_ = old;
        setenv("HOME", home, 1);
    }
    ~HomeIs() {
        if (hadOld_)
            setenv("HOME", saved_.c_str(), 1);
        else
            unsetenv("HOME");
    }

  private:
    std::string saved_;
    bool hadOld_ = false;
};

// Points the settings at a fresh configuration folder for one test.
class Settings : public ::testing::Test {
  protected:
    void SetUp() override { home_ = std::make_unique<testing_support::ConfigHome>(folder_.Path()); }
    void TearDown() override { home_.reset(); }
    // Declared before home_, which is built from its path in SetUp and must be gone before the
    // folder is.
    TempFolder folder_;
    std::unique_ptr<testing_support::ConfigHome> home_;
};

TEST_F(Settings, FileLivesInTheConfigurationFolder) {
    EXPECT_EQ(SettingsFilePath(), folder_ / "corvane/CORVEDIT.INI");
    // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "", 1);
    const char* home = std::getenv("HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(SettingsFilePath(), "/home/someone/.config/corvane/CORVEDIT.INI");
    if (home) setenv("HOME", home, 1);
}

TEST_F(Settings, FirstStartWritesTheDirectoryDefaults) {
    // No settings file exists yet, so this reads as empty and InitSettings has defaults to fill
    // in.
    EXPECT_EQ(GetIni(kSampleFileDirectoryKey), "");
    HomeIs home("/home/u");
    InitSettings("/opt/corvane/bin");
    EXPECT_EQ(ReadBytes(SettingsFilePath()),
              "[Corvane]\nSampleFileDirectory=/home/u/Music/Corvane\n"
              "InstallationDirectory=/opt/corvane/bin\n");
}

TEST_F(Settings, MusicFolderComesFromTheUserDirectories) {
    HomeIs home("/home/u");
    struct Case {
        const char* name;
        const char* userDirs;  // nullptr: no user-dirs.dirs at all
        const char* expected;
    };
    // A leading $HOME is expanded, a trailing slash is dropped, and the last assignment counts. A
    // relative path is ignored, and so is the home folder itself, which "$HOME/" comes down to;
    // both give the default Music folder.
    const Case cases[] = {
        {"no file", nullptr, "/home/u/Music"},
        {"relative to home", "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n",
         "/home/u/Musik"},
        {"absolute, trailing slash", "XDG_MUSIC_DIR=\"/data/tunes/\"\n", "/data/tunes"},
        {"the last one wins", "XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/B\"\n",
         "/home/u/B"},
        {"home itself means none", "XDG_MUSIC_DIR=\"$HOME/\"\n", "/home/u/Music"},
        {"relative path is ignored", "XDG_MUSIC_DIR=\"tunes\"\n", "/home/u/Music"},
        {"other keys only", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/u/Music"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder_ / "user-dirs.dirs";
        // All cases share folder_, so the file of the case before has to go first; remove does not
        // mind if there is none. The file lies directly in the configuration folder, not in
        // corvane/ beside the settings.
        std::filesystem::remove(file);
        if (c.userDirs) WriteBytes(file, c.userDirs);
        EXPECT_EQ(UserMusicDirectory(), c.expected);
        EXPECT_EQ(MusicSampleFileDirectory(), std::string(c.expected) + "/Corvane");
    }
}

TEST_F(Settings, DirectoriesOfAnyLengthReadBackWhole) {
    // The slash and PATH_MAX - 2 letters make PATH_MAX - 1 characters, the longest path that fits
    // in PATH_MAX bytes with its closing zero.
    const std::string longDirectory = "/" + std::string(PATH_MAX - 2, 'd');
    PutIni(kSampleFileDirectoryKey, longDirectory);
    EXPECT_EQ(GetIni(kSampleFileDirectoryKey), longDirectory);
}

TEST_F(Settings, DefaultsReplaceOnlyMissingOrEmptyValues) {
    // Stored but empty, so it is treated as missing and gets the default, while the installation
    // directory has a value and must keep it.
    PutIni(kSampleFileDirectoryKey, "");
    PutIni(kInstallationDirectoryKey, "/opt/corvane");
    HomeIs home("/");
    InitSettings("/usr/bin");
    EXPECT_EQ(GetIni(kSampleFileDirectoryKey), "/Music/Corvane");  // no doubled "/"
    EXPECT_EQ(GetIni(kInstallationDirectoryKey), "/opt/corvane");
    PutIni(kSampleFileDirectoryKey, "/kept");
    // A second start must not overwrite what the user has set since the first.
    InitSettings("/usr/bin");
    EXPECT_EQ(GetIni(kSampleFileDirectoryKey), "/kept");
}

}  // namespace
}  // namespace corvane

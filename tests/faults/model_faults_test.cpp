// The editor model when the disk fails it: a save over an existing project that cannot be
// written, and settings files that cannot be read, are not valid, or are huge.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/model/commands.h"
#include "editor/model/project_file.h"
#include "editor/model/settings.h"
#include "private_mount.h"
#include "temp_dir.h"

namespace corvane {
namespace {

using testing::PrivateTmpfs;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Makes a project save or a settings read meet a failing disk or a bad file, then checks both what
// the call reports and what is left in the folder. The file-size limit, the signal handler and the
// environment variable belong to the whole process, so guard objects set them and put them back
// when their scope ends. Errors from a save collect in RecordingHost, which answers any question
// with cancel or an empty name. Names and KeepsEveryLine then compare the folder and the text with
// what was there before.
class RecordingHost final : public CommandHost {
  public:
    Answer AskYesNoCancel(const std::string&) override { return Answer::Cancel; }
    void ShowError(const std::string& message) override { errors.push_back(message); }
    std::string AskOpenFileName() override { return ""; }
    std::string AskSaveFileName(const std::string&) override { return ""; }
    std::vector<std::string> errors;
};

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to compare as a list.
    std::sort(names.begin(), names.end());
    return names;
}

// A file-size limit below the project's size, as a quota would set it.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the test
        rlimit limit = saved_;
        // Only the soft limit drops; the hard limit stays, so the destructor can raise the soft
        // one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST(ModelFaults, FailedSaveKeepsThePreviousVersionAndTheModifiedMark) {
    for (const bool fullDisk : {true, false}) {
        SCOPED_TRACE(fullDisk ? "full file system" : "file-size limit");
        TempDir dir;
        const std::string folder = dir / "projects";
        PrivateTmpfs disk(folder, 64);
        if (fullDisk && !disk.mounted()) {
            GTEST_SKIP() << disk.why();
        }
        // Does nothing where the folder already exists; the file-size pass needs just a folder,
        // mounted or not.
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/song.CVN";
        const std::string previous = ReadFileBytes(CORVANE_EXAMPLES_DIR "/bass-sweep.CVN");
        WriteFileBytes(path, previous);

        EditorState state;
        ASSERT_EQ(DecodeProject(ReadFileBytes(CORVANE_EXAMPLES_DIR "/sync-lead.CVN"), state.Cells),
                  FileResult::Done);
        state.Cells[3].Identifier = std::string(2000, 'x');  // bigger than the old version
        state.CurrentFile = path;
        state.Modified = true;
        RecordingHost host;
        FileResult result;
        if (fullDisk) {
            // The disk is filled only now, with the previous version already on it, so the save
            // finds no room for new data.
            ASSERT_TRUE(disk.Fill("filler"));
            result = SaveProject(state, host);
        } else {
            // The limit ends with this block, before the checks run. Its 1024 bytes are fewer than
            // the 2000 characters of the Identifier alone.
            FileSizeLimit limit(1024);
            result = SaveProject(state, host);
        }
        EXPECT_EQ(result, FileResult::Error);
        ASSERT_EQ(host.errors.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix; the rest of the message is free.
        EXPECT_EQ(host.errors[0].rfind("Error saving " + path, 0), 0u) << host.errors[0];
        EXPECT_TRUE(state.Modified);
        EXPECT_EQ(state.CurrentFile, path);
        EXPECT_EQ(ReadFileBytes(path), previous) << "the previous version was damaged";
        // No backup, and no half-written temporary file left beside it.
        std::vector<std::string> expected = {"song.CVN"};
        // "filler" sorts before "song.CVN", which keeps the expected list in the order Names
        // returns.
        if (fullDisk) expected.insert(expected.begin(), "filler");
        EXPECT_EQ(Names(folder), expected);
    }
}

// Points the settings at a folder of the test's own.
class SettingsFolder {
  public:
    SettingsFolder() {
        // The value is copied because the setenv below may invalidate the pointer from getenv.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
        std::filesystem::create_directories(dir_ / "corvane");
    }
    // Runs before dir_ is destroyed, so the variable stops pointing at the folder before the
    // folder is removed.
    ~SettingsFolder() {
        if (saved_) {
            setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }
    std::string file() const { return SettingsFilePath(); }
    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_;
    // Empty means the variable was not set, which differs from set to an empty string and is
    // restored with unsetenv.
    std::optional<std::string> saved_;
};

// Splits at LF and drops one CR before it, so "a\r\n\nb" gives "a", "" and "b". A final LF adds no
// empty line, and a CR inside a line stays.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        // Without a last LF the rest of the text is the line, and start then passes the end and
        // stops the loop.
        if (lf == std::string::npos) lf = text.size();
        std::string line = text.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = lf + 1;
    }
    return lines;
}

// Every line of before is still in after, in the same order.
bool KeepsEveryLine(const std::string& before, const std::string& after) {
    const std::vector<std::string> a = Lines(before), b = Lines(after);
    std::size_t n = 0;
    // Taking the first match for each line is enough, as it leaves the most text for the later
    // ones. With x, y before and x, new, y after, n goes 1, 1, 2 and equals the size.
    for (const std::string& line : b)
        if (n < a.size() && line == a[n]) ++n;
    return n == a.size();
}

struct BrokenSettings {
    const char* name;
    std::string contents;
};

TEST(ModelFaults, InvalidOrHugeSettingsGiveDefaultsAndKeepEveryLine) {
    std::string huge = "; a settings file grown out of all proportion\n";
    // Each line takes 98 to 103 bytes, 97 plus the digits of n, so the loop adds about 20.5
    // million bytes, all ahead of the section heading.
    for (int n = 0; n < 200000; ++n)
        huge += "Entry" + std::to_string(n) + "=" + std::string(90, 'v') + "\n";
    huge += "[Corvane]\nLongLine=" + std::string(4 << 20, 'z') + "\n";
    // The noise states its length of 18 because it contains zero bytes; as a plain C string it
    // would stop after 7.
    const BrokenSettings cases[] = {
        {"binary noise", std::string("\x7f\x45\x4c\x46\x02\x01\x01\0\0\0\xff\xfe\n\0\0=\0\n", 18)},
        {"no line end, unclosed section, nameless key",
         "[Corvane\n=/nowhere\n[Corvane]SampleFileDirectory=/x\r\n [ Other ]\rlast"},
        {"a lone CR at the end", "[Corvane]\nWindowXPosition=7\r"},
        {"about 20 MB", huge},
    };
    for (const BrokenSettings& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder settings;
        WriteFileBytes(settings.file(), c.contents);
        // These reads come before InitSettings, which fills in the defaults checked below. The
        // entry written on the heading's own line in the second case must not count.
        EXPECT_EQ(GetIni(kSampleFileDirectoryKey), "");
        EXPECT_EQ(GetIni(kInstallationDirectoryKey), "");
        InitSettings("/start");
        EXPECT_EQ(GetIni(kSampleFileDirectoryKey), MusicSampleFileDirectory());
        EXPECT_EQ(GetIni(kInstallationDirectoryKey), "/start");
        // Lines drops a CR at a line's end, so a change between CRLF and LF would pass here.
        EXPECT_TRUE(KeepsEveryLine(c.contents, ReadFileBytes(settings.file())));
    }
}

struct UnreadableSettings {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool asOtherUser;  // root reads any file; the permission case runs as "nobody"
};

TEST(ModelFaults, UnreadableSettingsGiveDefaultsAndAreNeverReplaced) {
    const std::string kept = "[Corvane]\nSampleFileDirectory=/mine\n; my notes\n";
    const UnreadableSettings cases[] = {
        {"no permission to read",
         [&](const std::string& path) {
             WriteFileBytes(path, kept);
             chmod(path.c_str(), 0);
         },
         true},
        {"a folder in its place", [](const std::string& path) { mkdir(path.c_str(), 0755); },
         false},
        {"a named pipe with no writer", [](const std::string& path) { mkfifo(path.c_str(), 0644); },
         false},
    };
    for (const UnreadableSettings& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder settings;
        const std::string path = settings.file();
        c.make(path);
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        // True only if the key reads as empty both before and after the two writes. The comma
        // operator runs InitSettings and PutIni for their effect, and the last read gives the
        // value.
        auto check = [] {
            return GetIni(kSampleFileDirectoryKey).empty() &&
                   (InitSettings("/start"), PutIni(kWindowXPositionKey, "5"),
                    GetIni(kSampleFileDirectoryKey).empty());
        };
        if (c.asOtherUser) {
            // In a child that is someone else, with a folder it may write into.
            chmod(settings.dir().path().c_str(), 0755);
            // The other user may create and rename files here, so a replacement would be possible
            // and the inode check below would show it.
            chmod((settings.dir() / "corvane").c_str(), 0777);
            // Giving up root cannot be undone, so a child does it and the parent keeps the rights
            // it needs to clean up.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The group changes first, because after setuid the process may no longer change
                // it. Status 3 keeps this failure apart from the 0 or 1 of the check.
                if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
                // _exit runs no destructors, so the child leaves the parent's folder in place.
                _exit(check() ? 0 : 1);
            }
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_NE(WEXITSTATUS(status), 3) << "cannot become another user";
            EXPECT_EQ(WEXITSTATUS(status), 0) << "the unreadable file was read";
            // Restores reading for the comparison; chmod changes neither the inode nor the file
            // type compared below.
            chmod(path.c_str(), 0644);
            EXPECT_EQ(ReadFileBytes(path), kept);
        } else {
            // A blocking open of a pipe with no writer would wait for ever, so returning at all is
            // part of the check.
            EXPECT_TRUE(check());
        }
        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        // A new file renamed over the old one would have another inode, even with equal contents.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the settings file was replaced";
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        EXPECT_EQ(Names((settings.dir() / "corvane")), std::vector<std::string>{"CORVEDIT.INI"});
    }
}

}  // namespace
}  // namespace corvane

// The engine under hostile descriptions and unlucky surroundings: what it must leave alone,
// refuse, or finish properly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "engine_process.h"
#include "temp_dir.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::RunEngineIn;
using testing::TempDir;
using testing::WriteFileBytes;

const std::string Description = "~cvn0001.tmp";
const std::string Sine = "1 1 1\n";
const std::string SineInputs = "1 6900 1 0 1 0 1 6000 1 0\n";
const std::string FromModule0 = "0 0 0 1 0 1 0 1 0 1 0\n";

std::string DumpOf(const std::string& path, int format = 0) {
    return "16 " + std::to_string(format) + " " + path + "\n";
}

// A sine into one File dump: N, modules, inputs.
std::string SineTo(long samples, const std::string& path, int format = 0) {
    return std::to_string(samples) + "\n2\n" + Sine + DumpOf(path, format) + SineInputs +
           FromModule0;
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
    return value;
}

struct Child {
    pid_t pid = -1;
    int Wait() const {
        int raw = 0;
        waitpid(pid, &raw, 0);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
    }
};

// Starts the engine in dir. A watchdog alarm ends a run that would hang instead of failing.
// closeStandard: standard input and output closed; otherwise both on files in dir.
Child StartEngine(const TempDir& dir, bool closeStandard) {
    const std::string console = dir / "console.txt";
    Child child{fork()};
    if (child.pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        setenv("CORVANE_SPEAKER", "off", 1);
        setenv("LC_ALL", "C", 1);
        if (closeStandard) {
            close(STDIN_FILENO);
            close(STDOUT_FILENO);
        } else {
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
        }
        alarm(60);
        execl(CVNVSE_PATH, "cvnvse", static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

TEST(EngineSafety, ClosedConsoleNeverWritesIntoTheSampleFile) {
    TempDir dir;
    WriteFileBytes(dir / Description, SineTo(200000, "out.wav"));
    EXPECT_EQ(StartEngine(dir, true).Wait(), 0);
    const std::string wav = ReadFileBytes(dir / "out.wav");
    ASSERT_EQ(wav.size(), 44u + 2 * 200000);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.find("Corvane"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / Description));
}

// A refused description, whatever refuses it, leaves every sample file as it was, and creates
// none.
TEST(EngineSafety, RefusedDescriptionLeavesEverySampleFileAsItWas) {
    const std::string old = "the last render, to be kept";
    struct Case {
        const char* name;
        std::string description;
        int status;
    };
    const Case cases[] = {
        {"bad connection",
         "10\n2\n" + Sine + DumpOf("old.wav") + SineInputs + "0 0 0 1 0 1 0 1 0 1\n", 3},
        {"bad module after the dump", "10\n3\n" + Sine + DumpOf("old.wav") + "9\n", 3},
        {"second dump cannot be opened",
         "10\n4\n" + Sine + DumpOf("old.wav") + DumpOf("new.wav") + DumpOf("no/such/dir/x.wav") +
             SineInputs + FromModule0 + FromModule0 + FromModule0,
         2},
        {"two dumps on one file",
         "10\n4\n" + Sine + DumpOf("new.wav") + DumpOf("old.wav", 1) + DumpOf("./old.wav") +
             SineInputs + FromModule0 + FromModule0 + FromModule0,
         3},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFileBytes(dir / "old.wav", old);
        WriteFileBytes(dir / Description, c.description);
        const auto run = RunEngineIn(dir.path());
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
        EXPECT_EQ(ReadFileBytes(dir / "old.wav"), old) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "new.wav")) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / Description)) << c.name;
    }
}

TEST(EngineSafety, TwoDumpsThatResolveToOneFileAreRefused) {
    struct Case {
        const char* name;
        std::string first, second;
        std::string message;  // empty: the run is fine
    };
    const Case cases[] = {
        {"same path", "out.wav", "out.wav",
         "line 5: module 2 writes the same sample file as module 1"},
        {"another spelling", "out.wav", "sub/../out.wav",
         "line 5: module 2 writes the same sample file as module 1"},
        {"a link", "out.wav", "link.wav",
         "line 5: module 2 writes the same sample file as module 1"},
        {"a link to a file not there yet", "link-to-new.wav", "new.wav",
         "line 5: module 2 writes the same sample file as module 1"},
        {"a device both may share", "/dev/null", "/dev/null", ""},
        {"two files", "out.wav", "other.wav", ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::filesystem::create_directory(dir / "sub");
        WriteFileBytes(dir / "out.wav", "old");
        std::filesystem::create_symlink("out.wav", dir / "link.wav");
        std::filesystem::create_symlink("new.wav", dir / "link-to-new.wav");
        WriteFileBytes(dir / Description, "10\n3\n" + Sine + DumpOf(c.first) + DumpOf(c.second) +
                                              SineInputs + FromModule0 + FromModule0);
        const auto run = RunEngineIn(dir.path());
        if (c.message.empty()) {
            EXPECT_EQ(run.status, 0) << c.name << "\n" << run.output;
            continue;
        }
        EXPECT_EQ(run.status, 3) << c.name;
        EXPECT_NE(run.output.find("FAILED\n\n  *** Invalid description: " + c.message + "\n"),
                  std::string::npos)
            << c.name << "\n"
            << run.output;
        EXPECT_EQ(ReadFileBytes(dir / "out.wav"), "old") << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "new.wav")) << c.name;
    }
}

TEST(EngineSafety, APipeWithoutAReaderIsRefusedAtOnce) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe.raw").c_str(), 0600), 0);
    WriteFileBytes(dir / Description, SineTo(1000, "pipe.raw", 1));
    EXPECT_EQ(StartEngine(dir, false).Wait(), 2);
    EXPECT_NE(ReadFileBytes(dir / "console.txt").find("Could not open sample file for output"),
              std::string::npos);
}

// An interrupt stops the render with what was rendered in files whose sizes are stated truly;
// the phase line ends before the word that says so.
TEST(EngineSafety, InterruptedRenderKeepsWhatWasRenderedWithTrueSizes) {
    const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& [signalNumber, status] : signals) {
        TempDir dir;
        constexpr long Samples = 1073741805;  // the most a WAV header can state
        WriteFileBytes(dir / Description, "1073741805\n3\n" + Sine + DumpOf("long.wav") +
                                              DumpOf("long.raw", 1) + SineInputs + FromModule0 +
                                              FromModule0);
        const Child child = StartEngine(dir, false);
        EXPECT_TRUE(testing::Await([&] {
            return ReadFileBytes(dir / "console.txt").find(" / 1073741805") != std::string::npos;
        }));
        kill(child.pid, signalNumber);
        EXPECT_EQ(child.Wait(), status) << strsignal(signalNumber);
        const std::string wav = ReadFileBytes(dir / "long.wav");
        const std::string raw = ReadFileBytes(dir / "long.raw");
        ASSERT_GT(wav.size(), 44u);
        EXPECT_LT(wav.size(), 44u + 2 * Samples);
        EXPECT_EQ(Le32(wav, 4), wav.size() - 8) << strsignal(signalNumber);
        EXPECT_EQ(Le32(wav, 40), wav.size() - 44) << strsignal(signalNumber);
        EXPECT_EQ(raw.size(), wav.size() - 44) << "both files hold the same samples";
        EXPECT_FALSE(std::filesystem::exists(dir / Description));
        const std::string console = ReadFileBytes(dir / "console.txt");
        EXPECT_NE(console.find("000 / 1073741805\nINTERRUPTED\n\n  *** Interrupted after " +
                               std::to_string((wav.size() - 44) / 2) + " of 1073741805 samples\n"),
                  std::string::npos)
            << console.substr(console.size() > 300 ? console.size() - 300 : 0);
    }
}

// A hangup ignored from the start (as nohup starts a program) stays ignored: the render goes on
// until another stop signal.
TEST(EngineSafety, AHangupIgnoredFromTheStartStaysIgnored) {
    TempDir dir;
    WriteFileBytes(dir / Description, SineTo(1073741805, "long.wav"));
    const auto before = signal(SIGHUP, SIG_IGN);
    const Child child = StartEngine(dir, false);
    signal(SIGHUP, before);
    EXPECT_TRUE(testing::Await([&] {
        return ReadFileBytes(dir / "console.txt").find(" / 1073741805") != std::string::npos;
    }));
    // Were the hangup caught, it would be noted first, whatever the order of sending.
    kill(child.pid, SIGHUP);
    kill(child.pid, SIGTERM);
    EXPECT_EQ(child.Wait(), 143);
}

// A stop is honoured wherever the engine waits, and the status names the first stop signal.
TEST(EngineSafety, StopSignalsEndEveryWaitAndTheFirstOneCounts) {
    struct Case {
        const char* name;
        std::vector<int> signals;
        int status;
        const char* consoleEnd;  // where the console is read: how it ends
    };
    const Case cases[] = {
        {"a description pipe nobody writes",
         {SIGHUP, SIGINT},
         129,
         "  Opening description file .... INTERRUPTED\n\n  *** Interrupted after 0 of 0 "
         "samples\n"},
        {"a description pipe whose writer falls silent",
         {SIGINT, SIGTERM},
         130,
         "  Starting up processes ....... INTERRUPTED\n\n  *** Interrupted after 0 of 44100 "
         "samples\n"},
        {"a console nobody reads", {SIGTERM, SIGINT, SIGHUP}, 143, nullptr},
        {"the wait for RETURN after a finished run",
         {SIGINT, SIGHUP},
         130,
         "\n  *** Sample generation has finished\n  *** Press RETURN to continue ... "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const bool unreadConsole = c.consoleEnd == nullptr;
        const bool finished = std::strstr(c.name, "RETURN") != nullptr;
        if (unreadConsole || finished)
            WriteFileBytes(dir / Description, SineTo(1000, "out.wav"));
        else
            ASSERT_EQ(mkfifo((dir / Description).c_str(), 0600), 0);
        const testing::UnreadConsole full;
        const int console =
            unreadConsole ? full.writeEnd()
                          : open((dir / "console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int silentInput[2];  // a RETURN that never comes
        ASSERT_EQ(pipe(silentInput), 0);
        const testing::StartedEngine engine =
            testing::StartEngineOn(dir.path(), console, finished ? silentInput[0] : -1);
        close(silentInput[0]);
        if (!unreadConsole) close(console);
        int writer = -1;
        if (std::strstr(c.name, "falls silent") != nullptr) {
            // Opening blocks until the engine opens its end; then half a description, and
            // silence with the pipe held open.
            writer = open((dir / Description).c_str(), O_WRONLY);
            const std::string half = "44100\n2\n1 1 1\n";
            ASSERT_EQ(write(writer, half.data(), half.size()), static_cast<ssize_t>(half.size()));
        }
        ASSERT_TRUE(testing::Await([&] { return engine.Waiting(); }));
        // The first signal is delivered before the others are sent: otherwise the system
        // would deliver the lowest-numbered first, whatever the order of sending.
        kill(engine.pid, c.signals[0]);
        EXPECT_TRUE(testing::Await([&] { return !engine.SignalPending(); }));
        for (std::size_t s = 1; s < c.signals.size(); ++s) kill(engine.pid, c.signals[s]);
        EXPECT_EQ(engine.Wait(), c.status);
        close(silentInput[1]);
        if (writer >= 0) close(writer);
        if (!unreadConsole) {
            const std::string text = ReadFileBytes(dir / "console.txt");
            EXPECT_TRUE(text.size() >= std::strlen(c.consoleEnd) &&
                        text.compare(text.size() - std::strlen(c.consoleEnd),
                                     std::strlen(c.consoleEnd), c.consoleEnd) == 0)
                << text;
        }
        EXPECT_EQ(std::filesystem::exists(dir / "out.wav"), finished);
    }
}

// A sample path that is the description itself, however it is spelt, is refused before
// anything is written: its removal would take the render with it.
TEST(EngineSafety, ASampleFileThatIsTheDescriptionIsRefused) {
    struct Case {
        const char* name;
        std::string path;  // "DIR" stands for the folder
    };
    const Case cases[] = {
        {"its own name", Description},
        {"another spelling", "DIR/./" + Description},
        {"a hard link", "hard.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = c.path;
        if (path.rfind("DIR", 0) == 0) path = dir.path().string() + path.substr(3);
        const std::string description = SineTo(10, path);
        WriteFileBytes(dir / Description, description);
        ASSERT_EQ(link((dir / Description).c_str(), (dir / "hard.wav").c_str()), 0);
        const auto run = RunEngineIn(dir.path());
        EXPECT_EQ(run.status, 3);
        EXPECT_NE(run.output.find("FAILED\n\n  *** Invalid description: line 4: module 1 writes "
                                  "its samples into the description file\n"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(testing::FolderContents(dir.path()),
                  (std::map<std::string, std::string>{{"hard.wav", description}}));
    }
}

// What users rely on when a file is replaced: its mode and owner, a link that stays a link,
// and devices and pipes written in place.
TEST(EngineSafety, ReplacingKeepsModeOwnerLinksAndWritesPipesInPlace) {
    TempDir dir;
    WriteFileBytes(dir / "real.wav", "the last take");
    ASSERT_EQ(chmod((dir / "real.wav").c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown((dir / "real.wav").c_str(), 4321, 4322), 0);
    }
    std::filesystem::create_symlink("real.wav", dir / "link.wav");
    ASSERT_EQ(mkfifo((dir / "pipe.raw").c_str(), 0600), 0);
    const int reader = open((dir / "pipe.raw").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    WriteFileBytes(dir / Description, "3000\n4\n" + Sine + DumpOf("link.wav") +
                                          DumpOf("pipe.raw", 1) + DumpOf("/dev/null") + SineInputs +
                                          FromModule0 + FromModule0 + FromModule0);
    ASSERT_EQ(RunEngineIn(dir.path()).status, 0);
    std::string piped(2 * 3000 + 1, '\0');
    const ssize_t n = read(reader, piped.data(), piped.size());
    close(reader);
    auto contents = testing::FolderContents(dir.path());
    EXPECT_EQ(contents["link.wav"], "->real.wav");
    const std::string wav = contents["real.wav"];
    ASSERT_EQ(wav.size(), 44u + 2 * 3000);
    EXPECT_EQ(std::string(piped.data(), static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
              wav.substr(44));
    struct stat info {};
    ASSERT_EQ(stat((dir / "real.wav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4322u);
    }
    EXPECT_EQ(contents.size(), 3u) << "something was left beside the files";
}

// A temporary file whose run ended without cleaning up is removed by the next run into its
// folder; one that a live run holds is not.
TEST(EngineSafety, StaleTemporariesAreSweptAndLiveOnesKept) {
    TempDir dir;
    const std::string stale = ".cvnvse-0123456789abcdef.part",
                      live = ".cvnvse-fedcba9876543210.part";
    WriteFileBytes(dir / stale, "left by a crash");
    WriteFileBytes(dir / live, "being written");
    const int held = open((dir / live).c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    WriteFileBytes(dir / Description, SineTo(10, "out.wav"));
    ASSERT_EQ(RunEngineIn(dir.path()).status, 0);
    close(held);
    EXPECT_FALSE(std::filesystem::exists(dir / stale));
    EXPECT_EQ(ReadFileBytes(dir / live), "being written");
    EXPECT_TRUE(std::filesystem::exists(dir / "out.wav"));
}

// A file this user may write in a folder it may not: no temporary can be made beside it, so
// the run is refused, saying why, and the file stays as it was.
TEST(EngineSafety, NoRoomForATemporaryRefusesTheRunWithTheReason) {
    TempDir dir;
    std::filesystem::create_directory(dir / "locked");
    WriteFileBytes(dir / "locked/out.wav", "the last take");
    ASSERT_EQ(chmod((dir / "locked/out.wav").c_str(), 0666), 0);
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
    WriteFileBytes(dir / Description, SineTo(10, "locked/out.wav"));
    ASSERT_EQ(chmod((dir / Description).c_str(), 0644), 0);
    // Root may write anywhere; the engine then runs as a user who may not, from a copy beside
    // the test's files, which that user can reach wherever the checkout lies.
    const std::string engine = dir / "cvnvse";
    std::filesystem::copy_file(CVNVSE_PATH, engine);
    ASSERT_EQ(chmod(engine.c_str(), 0755), 0);
    const auto run = testing::detail::RunOnPipe([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        testing::detail::ExecEngine(dir.path(), {}, {"~CVN0001.TMP"}, engine.c_str());
    });
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("FAILED\n\n  *** Could not open sample file for output: "
                              "locked/out.wav: no temporary file can be made beside it "
                              "(Permission denied)\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(ReadFileBytes(dir / "locked/out.wav"), "the last take");
    chmod((dir / "locked").c_str(), 0755);
}

// On a pipe every redraw is a line of its own: a long run shows a few a second, and its last.
TEST(EngineSafety, ProgressOnAPipeIsThinnedButEndsOnTheLastNumbers) {
    TempDir dir;
    WriteFileBytes(dir / Description, SineTo(20000000, "/dev/null", 1));
    const auto start = std::chrono::steady_clock::now();
    const auto run = RunEngineIn(dir.path());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(run.status, 0);
    std::size_t redraws = 0;
    for (std::size_t at = run.output.find(" / 20000000"); at != std::string::npos;
         at = run.output.find(" / 20000000", at + 1))
        ++redraws;
    EXPECT_GE(redraws, 1u);
    EXPECT_LE(redraws, static_cast<std::size_t>(seconds * 4) + 2) << seconds << " s";
    EXPECT_NE(run.output.find("19999000 / 20000000\r  Digital signal processing ... COMPLETE"),
              std::string::npos);
}

// A terminal is redrawn a few dozen times a second at most, whatever the render's speed, and
// shows the last numbers before the phase completes.
TEST(EngineSafety, ProgressOnATerminalIsThinnedButEndsOnTheLastNumbers) {
    if (!testing::TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here (/dev/pts?)";
    TempDir dir;
    WriteFileBytes(dir / Description, SineTo(20000000, "/dev/null", 1));
    const auto start = std::chrono::steady_clock::now();
    const auto run = testing::RunEngineOnTerminal(dir.path());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(run.status, 0);
    std::size_t redraws = 0;
    for (std::size_t at = run.output.find(" / 20000000"); at != std::string::npos;
         at = run.output.find(" / 20000000", at + 1))
        ++redraws;
    EXPECT_GE(redraws, 1u);
    EXPECT_LE(redraws, static_cast<std::size_t>(seconds * 25) + 2) << seconds << " s";
    EXPECT_NE(run.output.find("\0338"
                              "19999000 / 20000000\0338COMPLETE"),
              std::string::npos);
}

}  // namespace
}  // namespace corvane

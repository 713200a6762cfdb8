// The engine under hostile descriptions and unlucky surroundings: what it must leave alone,
// refuse, or finish properly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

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

// An interrupt stops the render with what was rendered in files whose sizes are stated truly.
TEST(EngineSafety, InterruptedRenderKeepsWhatWasRenderedWithTrueSizes) {
    const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& [signalNumber, status] : signals) {
        TempDir dir;
        constexpr long Samples = 1073741805;  // the most a WAV header can state
        WriteFileBytes(dir / Description, "1073741805\n3\n" + Sine + DumpOf("long.wav") +
                                              DumpOf("long.raw", 1) + SineInputs + FromModule0 +
                                              FromModule0);
        const Child child = StartEngine(dir, false);
        struct stat info {};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(stat((dir / "long.wav").c_str(), &info) == 0 && info.st_size > 256 * 1024) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
        EXPECT_NE(console.find("INTERRUPTED\n\n  *** Interrupted after " +
                               std::to_string((wav.size() - 44) / 2) + " of 1073741805 samples\n"),
                  std::string::npos)
            << console.substr(console.size() > 300 ? console.size() - 300 : 0);
    }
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

}  // namespace
}  // namespace corvane

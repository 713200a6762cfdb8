// The engine when the disk fails it or the run ends early: a full file system, a file-size
// limit, a target that cannot be opened even by root, a stop and a render killed mid-way, and
// what each leaves of the files that were there before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "engine_process.h"
#include "file_dump.h"
#include "private_mount.h"
#include "temp_dir.h"

namespace corvane {
namespace {

using testing::PrivateTmpfs;
using testing::ReadFileBytes;
using testing::RunEngineIn;
using testing::TempDir;
using testing::WriteFileBytes;

const std::string Description = "~cvn0001.tmp";
const std::string StartingUp = "  Starting up processes ....... ";
const std::string ClosingDown = "  Closing down processes ...... ";
const std::string Prompt = "\n  *** Press RETURN to continue ... ";
const std::string NotOpened = "FAILED\n\n  *** Could not open sample file for output" + Prompt;
const std::string NotWritten =
    "FAILED\n\n  *** Could not write data to sample output file" + Prompt;

// A sawtooth: every sample differs from its neighbours, so a misplaced byte shows.
std::string SawToFile(std::int64_t samples, const std::string& path) {
    return std::to_string(samples) + "\r\n2\r\n1 0 1\r\n16 0 " + path +
           "\r\n1 6900 1 0 1 0 1 6000 1 0\r\n0 0 0 1 0 1 0 1 0 1 0\r\n";
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// The bytes a finished render of the sawtooth writes.
std::string ReferenceRender(std::int64_t samples) {
    TempDir dir;
    WriteFileBytes(dir / Description, SawToFile(samples, "reference.wav"));
    EXPECT_EQ(RunEngineIn(dir.path()).status, 0);
    return ReadFileBytes(dir / "reference.wav");
}

// A header that states what the file holds, and the samples of a finished render as far as
// they were written.
void ExpectIntactPrefix(const std::string& written) {
    ASSERT_GE(written.size(), static_cast<std::size_t>(WavHeaderSize));
    unsigned char header[WavHeaderSize];
    MakeWavHeader(static_cast<std::int32_t>((written.size() - WavHeaderSize) / 2), header);
    EXPECT_EQ(written.substr(0, WavHeaderSize),
              std::string(reinterpret_cast<const char*>(header), WavHeaderSize));
    EXPECT_EQ((written.size() - WavHeaderSize) % 2, 0u) << "a sample was split";
    const std::int64_t present = static_cast<std::int64_t>(written.size() - WavHeaderSize) / 2;
    const std::string reference = ReferenceRender(present);
    EXPECT_EQ(written.substr(WavHeaderSize), reference.substr(WavHeaderSize))
        << "the samples written so far differ from a finished render";
}

struct FullDiskCase {
    const char* name;
    std::int64_t samples;
    bool fillFirst;           // no room left even for the header
    std::string failedAfter;  // what stands right before FAILED
};

// With no earlier file to keep, what was written stays, and its header says what it holds.
TEST(EngineFaults, FullFileSystemEndsWithWriteErrorAndKeepsWhatWasWritten) {
    const FullDiskCase cases[] = {
        // Ten samples sit in the buffer until the file is closed; only that flush fails.
        {"short render, disk already full", 10, true, ClosingDown},
        // FAILED follows the last progress numbers without a blank.
        {"long render fills the disk", 200000, false, "000 / 200000"},
    };
    for (const FullDiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        PrivateTmpfs disk(dir / "disk", 64);
        if (!disk.mounted()) {
            GTEST_SKIP() << disk.why();
        }
        if (c.fillFirst) {
            ASSERT_TRUE(disk.Fill("filler"));
        }
        WriteFileBytes(dir / Description, SawToFile(c.samples, "disk/out.wav"));
        const auto run = RunEngineIn(dir.path());
        EXPECT_EQ(run.status, 4);
        EXPECT_TRUE(EndsWith(run.output, c.failedAfter + NotWritten)) << run.output;
        EXPECT_FALSE(Exists(dir / Description));
        if (c.fillFirst) {
            EXPECT_FALSE(Exists(dir / "disk/out.wav")) << "not one sample reached the disk";
            continue;
        }
        const std::string written = ReadFileBytes(dir / "disk/out.wav");
        EXPECT_LE(written.size(), 64u * 1024);
        ExpectIntactPrefix(written);
    }
}

struct UnopenableCase {
    const char* name;
    std::string path;
};

TEST(EngineFaults, TargetThatCannotBeOpenedEvenByRootEndsWithOpenError) {
    TempDir dir;
    WriteFileBytes(dir / "plain.txt", "a regular file\n");
    const std::string tooLongName(NAME_MAX + 1, 'n');
    std::vector<UnopenableCase> cases = {
        {"a path through a regular file", "plain.txt/out.wav"},
        {"a name longer than the file system allows", tooLongName + ".wav"},
    };
    PrivateTmpfs readOnly(dir / "readonly", 16, true);
    if (readOnly.mounted()) cases.push_back({"a read-only file system", "readonly/out.wav"});
    for (const UnopenableCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir / Description, SawToFile(100, c.path));
        const auto run = RunEngineIn(dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(EndsWith(run.output, StartingUp + NotOpened)) << run.output;
        EXPECT_FALSE(Exists(dir / Description));
    }
    EXPECT_EQ(ReadFileBytes(dir / "plain.txt"), "a regular file\n");
    if (!readOnly.mounted()) {
        GTEST_SKIP() << "read-only case not run: " << readOnly.why();
    }
}

// A render as long as a WAV file can hold: the most a file can be written before the run ends.
constexpr std::int64_t LongRender = 1073741805;

// Starts the engine in dir with its console in dir/console.txt, and waits until it shows
// progress, that is, has rendered at least a thousand samples.
testing::StartedEngine StartRenderAndAwaitProgress(const TempDir& dir) {
    const int console = open((dir / "console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const testing::StartedEngine engine = testing::StartEngineOn(dir.path(), console);
    close(console);
    EXPECT_TRUE(testing::Await([&] {
        return ReadFileBytes(dir / "console.txt").find(" / 1073741805") != std::string::npos;
    })) << "no progress shown";
    return engine;
}

// Killed in the middle, by a signal nothing can catch: the earlier file is as it was, and the
// unnamed file the render went to leaves nothing in the folder.
TEST(EngineFaults, KilledRenderLeavesTheEarlierFileAsItWas) {
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "an earlier file" : "no earlier file");
        TempDir dir;
        if (earlier) WriteFileBytes(dir / "long.wav", "the last take");
        WriteFileBytes(dir / Description, SawToFile(LongRender, "long.wav"));
        const testing::StartedEngine engine = StartRenderAndAwaitProgress(dir);
        kill(engine.pid, SIGKILL);
        ASSERT_EQ(engine.Wait(), 1000 + SIGKILL) << "the render ended before it could be killed";
        auto contents = testing::FolderContents(dir.path());
        contents.erase("console.txt");
        std::map<std::string, std::string> expected;
        if (earlier) expected["long.wav"] = "the last take";
        EXPECT_EQ(contents, expected);
    }
}

// Two File dumps, a.wav and b.raw, both recording the sawtooth, and a third one where asked.
std::string TwoDumps(std::int64_t samples, const std::string& third = "",
                     const std::string& lastConnection = "0 0 0 1 0 1 0 1 0 1 0\n") {
    const std::string feed = "0 0 0 1 0 1 0 1 0 1 0\n";
    return std::to_string(samples) + "\n" + (third.empty() ? "3" : "4") +
           "\n1 0 1\n16 0 a.wav\n16 1 b.raw\n" + (third.empty() ? "" : "16 1 " + third + "\n") +
           "1 6900 1 0 1 0 1 6000 1 0\n" + feed + (third.empty() ? "" : feed) + lastConnection;
}

struct Ending {
    const char* name;
    int status;
    // Runs the engine in dir on the description it writes there, and returns its status.
    int (*run)(const TempDir& dir);
    // Whether the run gives a.wav and b.raw something (where it may replace earlier files).
    bool renders;
};

int Finish(const TempDir& dir) {
    WriteFileBytes(dir / Description, TwoDumps(3000));
    return RunEngineIn(dir.path()).status;
}

int Interrupt(const TempDir& dir) {
    WriteFileBytes(dir / Description, TwoDumps(LongRender));
    const testing::StartedEngine engine = StartRenderAndAwaitProgress(dir);
    kill(engine.pid, SIGTERM);
    return engine.Wait();
}

// The console holds the text before the phase that claims the files and no more, so the engine
// waits with its files claimed and not one sample rendered.
int StopBeforeTheFirstSample(const TempDir& dir) {
    WriteFileBytes(dir / Description, "10\n1\n9\n");
    const std::string refused = RunEngineIn(dir.path()).output;
    const std::size_t before = refused.find(StartingUp);
    EXPECT_NE(before, std::string::npos) << refused;
    WriteFileBytes(dir / Description, TwoDumps(LongRender));
    const testing::UnreadConsole console(before);
    const testing::StartedEngine engine = testing::StartEngineOn(dir.path(), console.writeEnd());
    EXPECT_TRUE(testing::Await([&] { return engine.UnnamedFilesIn(dir.path().string()) == 2; }))
        << "the files were never claimed";
    kill(engine.pid, SIGINT);
    return engine.Wait();
}

// The console takes the text before the progress and no more, so the engine waits to show
// its first numbers, a thousand samples in, until the stop.
int InterruptWhileTheConsoleIsUnread(const TempDir& dir) {
    const TempDir elsewhere;
    WriteFileBytes(elsewhere / Description, TwoDumps(10));
    const std::string finished = RunEngineIn(elsewhere.path()).output;
    const std::size_t before = finished.find("  Digital signal processing ... ");
    EXPECT_NE(before, std::string::npos) << finished;
    WriteFileBytes(dir / Description, TwoDumps(LongRender));
    const testing::UnreadConsole console(before);
    const testing::StartedEngine engine = testing::StartEngineOn(dir.path(), console.writeEnd());
    EXPECT_TRUE(testing::Await([&] { return engine.Waiting(); }));
    kill(engine.pid, SIGTERM);
    return engine.Wait();
}

int RefuseBeforeTheFirstClaim(const TempDir& dir) {
    WriteFileBytes(dir / Description, TwoDumps(3000, "", "0 0 0 1 0 1 0 1 0 1\n"));
    return RunEngineIn(dir.path()).status;
}

int RefuseAfterTheFirstClaim(const TempDir& dir) {
    WriteFileBytes(dir / Description, TwoDumps(3000, "no/such/folder/c.raw"));
    return RunEngineIn(dir.path()).status;
}

int FailAWrite(const TempDir& dir) {
    WriteFileBytes(dir / Description, TwoDumps(200000));
    return RunEngineIn(dir.path(), {}, "ulimit -f 64").status;  // 64 blocks of 512 bytes
}

// Every way a run can end, with and without earlier files: an earlier file is replaced only by
// a run that has something to give, and no run leaves anything else behind.
TEST(EngineFaults, EveryEndingLeavesEachFileAsTheRuleSays) {
    const Ending endings[] = {
        {"finished", 0, Finish, true},
        {"interrupted after some samples", 143, Interrupt, true},
        {"interrupted while the console is unread", 143, InterruptWhileTheConsoleIsUnread, true},
        {"stopped before the first sample", 130, StopBeforeTheFirstSample, false},
        {"refused before the first claim", 3, RefuseBeforeTheFirstClaim, false},
        {"refused after the first claim", 2, RefuseAfterTheFirstClaim, false},
        {"a write fails", 4, FailAWrite, true},
    };
    const std::map<std::string, std::string> earlierFiles = {{"a.wav", "the last take, a"},
                                                             {"b.raw", "the last take, b"}};
    for (const Ending& ending : endings) {
        for (const bool earlier : {true, false}) {
            SCOPED_TRACE(std::string(ending.name) + (earlier ? ", earlier files" : ", none"));
            TempDir dir;
            if (earlier)
                for (const auto& [name, bytes] : earlierFiles) WriteFileBytes(dir / name, bytes);
            EXPECT_EQ(ending.run(dir), ending.status);
            auto contents = testing::FolderContents(dir.path());
            contents.erase("console.txt");
            const bool replaced = ending.renders && (ending.status != 4 || !earlier);
            if (!replaced) {
                EXPECT_EQ(contents, earlier ? earlierFiles : decltype(contents){});
                continue;
            }
            const std::string wav = contents["a.wav"];
            ExpectIntactPrefix(wav);
            if (ending.status == 0) {
                EXPECT_EQ(wav.size(), 44u + 2 * 3000);
            }
            if (ending.status == 4) {
                // The file-size limit stops each file at its limit, or before it.
                EXPECT_EQ(wav.size(), 64u * 512);
                const std::string raw = contents["b.raw"];
                EXPECT_LE(raw.size(), 64u * 512);
                EXPECT_EQ(raw, ReferenceRender(static_cast<std::int64_t>(raw.size()) / 2)
                                   .substr(WavHeaderSize));
            } else {
                EXPECT_EQ(contents["b.raw"], wav.substr(WavHeaderSize));
            }
            contents.erase("a.wav");
            contents.erase("b.raw");
            EXPECT_TRUE(contents.empty()) << contents.begin()->first << " was left behind";
        }
    }
}

}  // namespace
}  // namespace corvane

// The engine when the disk fails it: a full file system, a target that cannot be opened even
// by root, and a render killed mid-way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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

// The header a render of samples samples writes, with its data as far as it was written.
void ExpectIntactPrefix(const std::string& written, std::int64_t samples) {
    ASSERT_GE(written.size(), static_cast<std::size_t>(WavHeaderSize));
    unsigned char header[WavHeaderSize];
    MakeWavHeader(static_cast<std::int32_t>(samples), header);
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
        if (c.fillFirst) continue;
        const std::string written = ReadFileBytes(dir / "disk/out.wav");
        EXPECT_LE(written.size(), 64u * 1024);
        ExpectIntactPrefix(written, c.samples);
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

// A render as long as a WAV file can hold, killed once its file has grown past a few buffers.
TEST(EngineFaults, KilledRenderLeavesTheSamplesSoFarIntact) {
    TempDir dir;
    constexpr std::int64_t Samples = 1073741805;  // the most a WAV header can state
    WriteFileBytes(dir / Description, SawToFile(Samples, "long.wav"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        setenv("CORVANE_SPEAKER", "off", 1);
        execl(CVNVSE_PATH, "cvnvse", static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    struct stat info {};
    while (!(stat((dir / "long.wav").c_str(), &info) == 0 && info.st_size > 256 * 1024) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the render ended before it could be killed";
    EXPECT_FALSE(Exists(dir / Description)) << "the description outlived its reading";
    const std::string written = ReadFileBytes(dir / "long.wav");
    // What a reader sees: the header of the whole render, then only the samples that reached
    // the disk, in whole buffers.
    EXPECT_LT(written.size(), 2 * static_cast<std::size_t>(Samples));
    ExpectIntactPrefix(written, Samples);
}

}  // namespace
}  // namespace corvane

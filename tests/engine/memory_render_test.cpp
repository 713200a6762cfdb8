// Rendering into memory against the program's files, the sample-by-sample values, a cancel,
// malformed text and a failed write.
#include "memory_render.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine_process.h"
#include "patch_runner.h"
#include "random_patch.h"
#include "temp_dir.h"

namespace corvane {
namespace {

using testing::PatchRunner;
using testing::RandomPatch;
using testing::ReadFileBytes;
using testing::RunEngineIn;
using testing::TempDir;
using testing::WriteFileBytes;

std::string SamplesAsBytes(const std::vector<std::int16_t>& samples) {
    std::string bytes;
    for (const std::int16_t s : samples) {
        bytes += static_cast<char>(static_cast<std::uint16_t>(s) & 0xFF);
        bytes += static_cast<char>(static_cast<std::uint16_t>(s) >> 8);
    }
    return bytes;
}

// The program renders the text in dir; every File dump of the memory render must hold the
// very bytes of the file the program wrote.
void ExpectSameAsTheProgram(const std::string& text, const TempDir& dir, const std::string& what) {
    const MemoryRender memory = RenderToMemory(text);
    ASSERT_TRUE(memory.ok) << what << ": " << memory.error;
    WriteFileBytes(dir / "~cvn0001.tmp", text);
    const auto run = RunEngineIn(dir.path());
    ASSERT_EQ(run.status, 0) << what << "\n" << run.output;
    EXPECT_EQ(memory.rendered, memory.sampleCount);
    for (const MemoryRender::Dump& dump : memory.dumps) {
        std::string file = ReadFileBytes(dump.path.front() == '/' ? dump.path : dir / dump.path);
        if (dump.format == 0) file.erase(0, 44);
        EXPECT_EQ(SamplesAsBytes(dump.samples), file) << what << ": module " << dump.module;
    }
}

TEST(MemoryRender, HoldsTheSamplesTheProgramWrites) {
    {
        TempDir dir;
        ExpectSameAsTheProgram(ReadFileBytes(CORVANE_EXAMPLES_DIR "/filter-sweep.txt"), dir,
                               "filter-sweep.txt");
    }
    std::mt19937 random(20261224);
    for (int round = 0; round < 30; ++round) {
        TempDir dir;
        std::string text = RandomPatch(random, dir / "dump", 3000 + round * 97);
        // Every other patch records WAV files, whose header the memory render leaves out.
        if (round % 2 == 1)
            for (std::size_t at = text.find("\n16 1 "); at != std::string::npos;
                 at = text.find("\n16 1 ", at + 1))
                text[at + 4] = '0';
        ExpectSameAsTheProgram(text, dir, "random patch " + std::to_string(round));
    }
}

TEST(MemoryRender, ProbesRecordEveryOutputAsTheSampleBySampleLoop) {
    std::mt19937 random(1224);
    constexpr int Samples = 2500;
    for (int round = 0; round < 12; ++round) {
        TempDir dir;
        const std::string text = RandomPatch(random, dir / "dump", Samples);
        MemoryRenderOptions options;
        for (int m = 0; m < MaxModules; ++m)
            for (int o = 0; o < 2; ++o) options.probes.push_back({m, o});
        const MemoryRender memory = RenderToMemory(text, options);
        ASSERT_TRUE(memory.ok) << memory.error;
        for (std::size_t p = 0; p < options.probes.size(); ++p) {
            PatchRunner runner;
            ASSERT_TRUE(runner.Load(text)) << runner.error();
            const Probe probe = options.probes[p];
            EXPECT_EQ(memory.probes[p], runner.Record(probe.module, Samples, probe.output))
                << "round " << round << ", module " << probe.module << " output " << probe.output;
            runner.CloseFiles();
        }
    }
}

TEST(MemoryRender, StopsWhenCancelledWithTheSamplesSoFar) {
    const std::string text =
        "26460000\n3\n1 0 1\n5\n16 1 out.raw\n1 3000 1 0 1 0 1 6000 1 0\n"
        "0 0 0 0 1 0 1 0 1 0 1 9000\n0 1 0 1 0 1 0 1 0 1 0\n";
    std::atomic<bool> cancel{true};
    MemoryRenderOptions options;
    options.cancel = &cancel;
    MemoryRender before = RenderToMemory(text, options);
    EXPECT_TRUE(before.ok && before.cancelled);
    EXPECT_EQ(before.rendered, 0);

    cancel = false;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        cancel = true;
    });
    const MemoryRender stopped = RenderToMemory(text, options);
    canceller.join();
    ASSERT_TRUE(stopped.ok) << stopped.error;
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_LT(stopped.rendered, stopped.sampleCount);
    ASSERT_EQ(stopped.dumps.size(), 1u);
    ASSERT_EQ(stopped.dumps[0].samples.size(), static_cast<std::size_t>(stopped.rendered));
    MemoryRenderOptions prefix;
    prefix.sampleLimit = stopped.rendered;
    const MemoryRender whole = RenderToMemory(text, prefix);
    EXPECT_FALSE(whole.cancelled);
    EXPECT_EQ(whole.dumps[0].samples, stopped.dumps[0].samples);
}

TEST(MemoryRender, MalformedTextIsReportedAsTheProgramReportsIt) {
    const std::string texts[] = {"10 1 9\n", "10 1 5\n1 0 1 0 1 0 1 0 0 12\n", "10 2 16 0 \n"};
    for (const std::string& text : texts) {
        const MemoryRender memory = RenderToMemory(text);
        EXPECT_FALSE(memory.ok) << text;
        TempDir dir;
        WriteFileBytes(dir / "~cvn0001.tmp", text);
        const auto run = RunEngineIn(dir.path());
        EXPECT_EQ(run.status, 3) << text;
        EXPECT_NE(run.output.find("*** Invalid description: " + memory.error + "\n"),
                  std::string::npos)
            << memory.error << "\n"
            << run.output;
    }
    EXPECT_FALSE(RenderToMemory("10 0\n", {.probes = {{10, 0}}}).ok);
}

// A write that fails (here a File dump's buffer too small, as a full disk would fail a file)
// ends the render, never the process: the caller gets the program's reason back and goes on,
// both when the loop runs block-wise and when probes make it run sample by sample.
TEST(MemoryRender, AFailedWriteComesBackAsAValue) {
    // Past the first write of the File dump's buffer, so that the write fails in the loop.
    const std::string text =
        "300000 2\n1 0 1\n16 0 SOUND.WAV\n1 4500 1 0 1 0 1 6000 1 0\n"
        "0 0 0 1 0 1 0 1 0 1 0\n";
    for (const bool probed : {false, true}) {
        MemoryRenderOptions options;
        options.dumpRoom = 1000;
        if (probed) options.probes = {{0, 0}};
        const MemoryRender failed = RenderToMemory(text, options);
        EXPECT_FALSE(failed.ok) << "probed " << probed;
        EXPECT_EQ(failed.error, "Could not write data to sample output file")
            << "probed " << probed;
        EXPECT_TRUE(failed.dumps.empty());
        EXPECT_LT(failed.rendered, 300000) << "probed " << probed;
    }
    const MemoryRender whole = RenderToMemory(text);
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(whole.dumps.at(0).samples.size(), 300000u);
}

}  // namespace
}  // namespace corvane

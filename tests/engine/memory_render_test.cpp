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
#include "module_harness.h"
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

// An oscillator (module 0) into a low-pass (cut-off and resonance set) into a File dump, the
// dump placed after the filter or, with dumpFirst, before it.
std::string FilterIntoDump(int samples, int waveform, int cutoff, int resonance, bool dumpFirst,
                           int audio = -1) {
    const std::string oscillator = "1 4500 1 0 1 0 1 6000 1 0\n";
    const std::string filterInput = audio < 0 ? "0 0 0" : "1 " + std::to_string(audio);
    const int filter = dumpFirst ? 2 : 1;
    const std::string filterLine = filterInput + " 1 " + std::to_string(cutoff) + " 1 0 1 0 1 " +
                                   std::to_string(resonance) + "\n";
    const std::string dumpLine = "0 " + std::to_string(filter) + " 0 1 0 1 0 1 0 1 0\n";
    return std::to_string(samples) + "\n3\n1 " + std::to_string(waveform) + " 1\n" +
           (dumpFirst ? "16 1 out.raw\n5\n" : "5\n16 1 out.raw\n") + oscillator +
           (dumpFirst ? dumpLine + filterLine : filterLine + dumpLine);
}

TEST(MemoryRender, CountsTheSamplesAFilterLimitedNotThoseThatReachFullScale) {
    constexpr int Samples = 20000;
    struct Case {
        const char* what;
        std::string text;
        int cutoff, resonance, audio;  // of the filter, if any; audio −1: the oscillator
        bool throughFilter, dumpFirst;
        bool limits;  // whether any sample is limited
    };
    const Case cases[] = {
        {"a pulse wave, at full scale by design, straight into the dump",
         std::to_string(Samples) + "\n2\n1 3 1\n16 1 out.raw\n1 4500 1 0 1 0 1 6000 1 0\n"
                                   "0 0 0 1 0 1 0 1 0 1 0\n",
         0, 0, 0, false, false, false},
        {"a steady 12000 that the filter settles on",
         FilterIntoDump(Samples, 0, 6900, 0, false, 12000), 6900, 0, 12000, true, false, false},
        {"a resonant filter on a pulse wave", FilterIntoDump(Samples, 3, 5200, 11000, false), 5200,
         11000, -1, true, false, true},
        {"the same, the dump reading the filter a sample late",
         FilterIntoDump(Samples, 3, 5200, 11000, true), 5200, 11000, -1, true, true, true},
        {"a resonant filter on a sawtooth", FilterIntoDump(Samples, 0, 6000, 10500, false), 6000,
         10500, -1, true, false, true},
    };
    for (const Case& c : cases) {
        MemoryRenderOptions options;
        options.countLimited = true;
        options.probes.push_back({0, 0});  // what the filter hears from the oscillator
        const MemoryRender memory = RenderToMemory(c.text, options);
        ASSERT_TRUE(memory.ok) << c.what << ": " << memory.error;
        ASSERT_EQ(memory.dumps.size(), std::size_t(1)) << c.what;
        const std::vector<std::int16_t>& samples = memory.dumps[0].samples;
        const auto atFullScale = std::count_if(samples.begin(), samples.end(), [](std::int16_t s) {
            return s == 32767 || s == -32767;
        });
        EXPECT_GT(atFullScale, 0) << c.what;
        // The filter on its own, fed what it was fed, says where it limited its output.
        std::int64_t expected = 0;
        if (c.throughFilter) {
            testing::ModuleHarness filter(TickKind::Filter);
            filter.inputs[1] = static_cast<SignalLevel>(c.cutoff);
            filter.inputs[4] = static_cast<SignalLevel>(c.resonance);
            // A dump that runs before the filter records it a sample late: its last tick unheard.
            const int heard = c.dumpFirst ? Samples - 1 : Samples;
            for (int j = 0; j < heard; ++j) {
                filter.inputs[0] = c.audio < 0 ? memory.probes[0][j] : SignalLevel(c.audio);
                filter.Tick();
                const auto level =
                    static_cast<std::int32_t>(LimitFilterValueBranchless(filter.state.filter.y0));
                if (level > FullScale || level < -FullScale) ++expected;
            }
        }
        EXPECT_EQ(memory.dumps[0].limited, expected) << c.what;
        EXPECT_EQ(memory.dumps[0].limited > 0, c.limits) << c.what;
        EXPECT_LE(memory.dumps[0].limited, atFullScale) << c.what;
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

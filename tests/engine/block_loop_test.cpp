// The block-wise loop against the sample-by-sample one, on random patches with feedback.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "filter_wavefront.h"
#include "patch_runner.h"
#include "random_patch.h"
#include "sample_file.h"
#include "temp_dir.h"

namespace corvane {
namespace {

using testing::PatchRunner;
using testing::RandomPatch;
using testing::ReadFileBytes;
using testing::TempDir;

// Runs both loops over the same stretches, of uneven length as the progress display makes
// them, and compares every output after each stretch.
void ExpectOutputsAgree(PatchRunner& blockwise, PatchRunner& oneByOne, std::int32_t samples,
                        std::mt19937& random, const std::string& text) {
    std::int32_t done = 0;
    while (done < samples) {
        const std::int32_t stop = std::min<std::int32_t>(
            samples, done + std::uniform_int_distribution<int>(1, 3000)(random));
        blockwise.Run(done, stop, SampleOrder::Blockwise);
        oneByOne.Run(done, stop, SampleOrder::OneByOne);
        done = stop;
        for (int m = 0; m < MaxModules; ++m)
            for (int o = 0; o < 2; ++o)
                ASSERT_EQ(blockwise.bus().OutputTable[m][o], oneByOne.bus().OutputTable[m][o])
                    << "module " << m << " output " << o << " after sample " << done << "\n"
                    << text;
    }
}

// A description of samples in length (its first line) rendered both ways.
void ExpectBothWaysAgree(std::int32_t samples, const std::string& rest, std::mt19937& random) {
    const std::string text = std::to_string(samples) + " " + rest;
    PatchRunner blockwise, oneByOne;
    ASSERT_TRUE(blockwise.Load(text)) << blockwise.error() << "\n" << text;
    ASSERT_TRUE(oneByOne.Load(text)) << oneByOne.error();
    ExpectOutputsAgree(blockwise, oneByOne, samples, random, text);
}

// The plan says where each input comes from, which the runners go by: whether a row is being
// written as the module runs, or holds still.
TEST(BlockPlan, RecordsWhereEachInputComesFrom) {
    // Module 1 (a filter) reads module 0's main, itself, module 2's sync, a constant, and
    // slot 7, which no module of three writes.
    PatchRunner runner;
    ASSERT_TRUE(
        runner.Load("1 3\n1 0 1\n5\n1 0 1\n1 0 1 0 1 0 1 0 1 0\n"
                    "0 0 0 0 1 0 0 2 1 1 500 0 7 0\n1 0 1 0 1 0 1 0 1 0\n"))
        << runner.error();
    struct Case {
        int input;
        InputOrigin origin;
        int module, output;
    };
    for (const Case& c :
         {Case{0, InputOrigin::EarlierModule, 0, 0}, Case{1, InputOrigin::OwnOutput, 1, 0},
          Case{2, InputOrigin::LaterModule, 2, 1}, Case{3, InputOrigin::Constant, 0, 0},
          Case{4, InputOrigin::Constant, 0, 0}}) {
        const InputSource& source = runner.bus().Blocks.inputSource[1][c.input];
        EXPECT_EQ(source.origin, c.origin) << "input " << c.input;
        if (c.origin != InputOrigin::Constant) {
            EXPECT_TRUE(source.Reads(c.module, c.output)) << "input " << c.input;
            EXPECT_FALSE(source.Reads(c.module, 1 - c.output)) << "input " << c.input;
        }
    }
}

// Filters feeding each other's cut-off, wired the ways the pair's own loop takes (set and
// moving resonance, a cut-off reading its own filter too) and a way it leaves to the general
// one (audio from the other filter). Saw and pulse sources, an envelope sweeping a cut-off.
TEST(BlockLoop, FilterPairsRenderExactlyAsSampleBySample) {
    const char* const pairs[] = {
        // 3 reads 4's previous output, 4 reads 3's current one; set resonances.
        "1 0 1\n1 3 1\n7 2 4000 11000 300 3000 300 0 0 0 0 0 0 0 0 0 0 0 0\n5\n5\n"
        "1 4500 1 0 1 0 1 6000 1 0\n1 4512 1 0 1 0 1 3000 0 0 1\n1 0 1 0 1 0 1 0 1 0\n"
        "0 0 0 1 4000 0 4 0 1 0 1 9000\n0 1 0 0 2 0 0 3 0 1 0 1 11000\n",
        // 3 reads itself and 4; 4 reads 3; 4's resonance follows the envelope.
        "1 0 1\n1 3 1\n7 2 0 12000 100 2000 400 0 0 0 0 0 0 0 0 0 0 0 0\n5\n5\n"
        "1 4500 1 0 1 0 1 6000 1 0\n1 4512 1 0 1 0 1 3000 1 0\n1 0 1 0 1 0 1 0 1 0\n"
        "0 0 0 0 3 0 0 4 0 1 2000 1 12000\n0 1 0 0 3 0 1 5000 1 0 0 2 0\n",
        // 4's audio is 3's output: the general loop.
        "1 0 1\n1 3 1\n7 1 3000 9000 500 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n5\n5\n"
        "1 4500 1 0 1 0 1 6000 1 0\n1 4512 1 0 1 0 1 3000 1 0\n1 0 1 0 1 0 1 0 1 0\n"
        "0 0 0 1 6000 0 4 0 1 0 1 7000\n0 3 0 0 2 0 0 3 0 1 0 1 10000\n",
    };
    std::mt19937 random(1222);
    for (const char* pair : pairs) ExpectBothWaysAgree(100000, "5\n" + std::string(pair), random);
}

// Filters in series with set cut-offs run side by side on vectors, the lanes a sample apart:
// chains of two to ten (past the eight one wavefront takes), after a sawtooth or a set level,
// with set cut-offs and resonances from silent to ringing, on each vector unit the processor
// has. Long enough that some samples lie too near a float's rounding for the quick check.
TEST(BlockLoop, FiltersInSeriesRenderExactlyAsSampleBySampleOnEveryVectorUnit) {
    std::mt19937 random(2612);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (const VectorUnit unit : {VectorUnit::Baseline, VectorUnit::Avx2, VectorUnit::Avx512}) {
        if (!VectorUnitAvailable(unit)) continue;
        UseVectorUnitForWavefronts(unit);
        for (int length = 2; length <= MaxModules; ++length) {
            const bool oscillator = length < MaxModules && length % 3 != 0;
            std::string types = std::to_string(length + (oscillator ? 1 : 0)) + "\n";
            std::string inputs;
            if (oscillator) {
                types += "1 0 1\n";
                inputs += "1 4500 1 0 1 0 1 " + std::to_string(pick(3000, 12000)) + " 1 0\n";
            }
            for (int k = 0; k < length; ++k) {
                types += "5\n";
                const std::string audio = k > 0 || oscillator
                                              ? "0 " + std::to_string(oscillator ? k : k - 1) + " 0"
                                              : "1 " + std::to_string(pick(-12000, 12000));
                inputs += audio + " 1 " + std::to_string(pick(0, 12000)) + " 1 0 1 0 1 " +
                          std::to_string(pick(0, 12000)) + "\n";
            }
            ExpectBothWaysAgree(40000, types + inputs, random);
            ASSERT_FALSE(HasFatalFailure()) << "unit " << static_cast<int>(unit);
        }
    }
    UseVectorUnitForWavefronts(BestVectorUnit());
}

// Envelopes restarted by their own output reaching the trigger level, or by an oscillator's
// sync, or never: the stretches an envelope runs as plain ramps must end at every trigger.
TEST(BlockLoop, EnvelopeTriggersRenderExactlyAsSampleBySample) {
    const char* const patches[] = {
        "1\n7 2 0 12000 3 11000 2 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 1 0 1 0 1 0 1 0\n",
        "2\n1 0 1\n7 3 -5000 12000 7 0 30 9000 5 0 0 0 0 0 0 0 0 0 0\n"
        "1 6900 1 0 1 0 1 6000 1 0\n0 0 1 1 0 1 0 1 0 1 0\n",
        "1\n7 1 12000 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n1 0 1 0 1 0 1 0 1 0\n",
    };
    std::mt19937 random(2212);
    for (const char* patch : patches) ExpectBothWaysAgree(30000, patch, random);
}

// An oscillator alone whose main output a File dump records next runs in one loop with the
// dump: every waveform and range, steady or moving pitch, sync read or not, must give the same
// file, byte for byte, as the two ticks sample by sample. (FILE stands for the dump's path.)
TEST(BlockLoop, OscillatorIntoFileDumpWritesExactlyAsSampleBySample) {
    std::vector<std::string> patches;
    for (const char* wave : {"0 0", "0 1", "1 0", "1 1", "2 0", "2 1", "3 0", "3 1"})
        patches.push_back(std::string("2\n1 ") + wave +
                          "\n16 0 FILE\n1 6900 1 0 1 0 1 4000 1 0\n0 0 0 1 0 1 0 1 0 1 0\n");
    // Beside an oscillator whose pitch is its own output, so that the blocks keep their rows.
    patches.push_back(
        "3\n1 1 0\n16 0 FILE\n1 0 1\n1 6900 1 0 1 0 1 4000 1 0\n0 0 0 1 0 1 0 1 0 1 0\n"
        "0 2 0 1 0 1 0 1 6000 1 0\n");
    // The lowest and the highest set pitch, whose phases wrap least and most often.
    for (const char* pitch : {"1 0 1 0 1 0", "1 9000 1 3000 1 0"})
        patches.push_back(std::string("2\n1 1 1\n16 0 FILE\n") + pitch +
                          " 1 4000 1 0\n0 0 0 1 0 1 0 1 0 1 0\n");
    // The pitch follows another oscillator; the dumped one's sync restarts a third, whose pitch
    // its main output is too (or only its sync is read).
    for (const char* third : {"0 1 0", "1 3000"})
        patches.push_back(
            std::string("4\n1 2 1\n1 1 1\n16 0 FILE\n1 0 1\n1 900 1 0 1 0 1 6000 1 0\n"
                        "0 0 0 1 5000 1 0 1 6000 1 0\n0 1 0 1 0 1 0 1 0 1 0\n") +
            third + " 1 0 1 0 1 6000 0 1 1\n");
    // Raw samples, and a full-scale sync that holds the phase at 0.
    patches.push_back(
        "2\n1 0 0\n16 1 FILE\n1 12000 1 0 1 0 1 6000 1 12000\n0 0 0 1 0 1 0 1 0 1 0\n");
    constexpr int Samples = static_cast<int>(SampleFile::BufferSize / 2) + 5000;
    std::mt19937 random(1224);
    for (const std::string& patch : patches) {
        TempDir dir;
        auto named = [&](const std::string& name) {
            std::string text = std::to_string(Samples) + "\n" + patch;
            text.replace(text.find("FILE"), 4, dir / name);
            return text;
        };
        PatchRunner blockwise, oneByOne;
        ASSERT_TRUE(blockwise.Load(named("block"))) << blockwise.error() << "\n" << patch;
        ASSERT_TRUE(oneByOne.Load(named("plain"))) << oneByOne.error() << "\n" << patch;
        ExpectOutputsAgree(blockwise, oneByOne, Samples, random, patch);
        ASSERT_FALSE(HasFatalFailure());
        blockwise.CloseFiles();
        oneByOne.CloseFiles();
        const std::string written = ReadFileBytes(dir / "block");
        EXPECT_GE(written.size(), 2u * Samples);
        EXPECT_EQ(written, ReadFileBytes(dir / "plain")) << patch;
    }
}

TEST(BlockLoop, RendersExactlyAsSampleBySample) {
    std::mt19937 random(20261222);
    // Past the first write-out of every File dump's buffer.
    constexpr int Samples = static_cast<int>(SampleFile::BufferSize / 2) + 9000;
    for (int patch = 0; patch < 60; ++patch) {
        TempDir dir;
        const std::string text = RandomPatch(random, dir / "block", Samples);
        std::string oneByOneText = text;
        for (std::size_t at = 0; (at = oneByOneText.find("block", at)) != std::string::npos;)
            oneByOneText.replace(at, 5, "plain");

        PatchRunner blockwise, oneByOne;
        ASSERT_TRUE(blockwise.Load(text)) << blockwise.error() << "\n" << text;
        ASSERT_TRUE(oneByOne.Load(oneByOneText)) << oneByOne.error();
        ExpectOutputsAgree(blockwise, oneByOne, Samples, random, text);
        ASSERT_FALSE(HasFatalFailure()) << "patch " << patch;
        blockwise.CloseFiles();
        oneByOne.CloseFiles();
        for (int m = 0; m < MaxModules; ++m) {
            const std::string name = std::to_string(m);
            EXPECT_EQ(ReadFileBytes(dir / ("block" + name)), ReadFileBytes(dir / ("plain" + name)))
                << "patch " << patch << " File dump " << m << "\n"
                << text;
        }
    }
}

}  // namespace
}  // namespace corvane

// The engine against the plain reference render, on random patches with feedback: every
// output of every sample, in both sample orders, and every File dump's bytes.
#include "reference_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "block_loop.h"
#include "patch_runner.h"
#include "random_patch.h"
#include "sample_file.h"
#include "temp_dir.h"

namespace corvane {
namespace {

using testing::MixedGroupPatch;
using testing::PatchRunner;
using testing::RandomPatch;
using testing::ReadFileBytes;
using testing::ReferenceRender;
using testing::TempDir;

std::string Renamed(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Samples the block loop will run as one block from here: at most a block, and no more than
// every File dump's buffer has room for (0 when a sample runs alone first: a buffer is to be
// written out, or an oscillator is to run its first tick).
std::int32_t OneBlock(const SignalBus& bus, std::int32_t wanted) {
    std::int32_t n = std::min<std::int32_t>(wanted, BlockLength);
    for (int m = 0; m < bus.header.ModuleCount; ++m) {
        if (bus.ModuleTable[m].typeCode == FileDumpType)
            n = std::min(n, bus.States[m].fileDump.file->RoomInSamples());
        // An oscillator's first tick, which raises its sync, runs alone too.
        if (bus.ModuleTable[m].typeCode == OscillatorType && bus.States[m].oscillator.first == 1)
            n = 0;
    }
    return n;
}

// Whether an input other than a File dump's reads oscillator m's main output.
bool MainReadBeyondFileDumps(const SignalBus& bus, int m) {
    for (int reader = 0; reader < bus.header.ModuleCount; ++reader)
        for (int k = 0; k < InputsPerModule; ++k)
            if (bus.ModuleTable[reader].typeCode != FileDumpType &&
                bus.Blocks.inputSource[reader][k].Reads(m, 0))
                return true;
    return false;
}

// A random patch rendered three ways: the block loop runs stretches of random length that are
// one block each, whose every output it keeps in its block buffers where it keeps any (see
// BlockPlan::keepsRows), but for an oscillator's sync output that no input reads, and its main
// output that only File dumps read, of which it may keep the last value only (the files show the
// rest); the sample-by-sample order and the reference run the same samples one at a time. Each
// output is compared after every sample, and each File dump's bytes at the end. File names in
// the text start with @.
void ExpectRendersAsTheReference(const TempDir& dir, const std::string& text, std::int32_t samples,
                                 std::mt19937& random) {
    PatchRunner blockwise, oneByOne;
    ReferenceRender reference;
    ASSERT_TRUE(blockwise.Load(Renamed(text, "@", "block"))) << blockwise.error() << "\n" << text;
    ASSERT_TRUE(oneByOne.Load(Renamed(text, "@", "plain"))) << oneByOne.error();
    ASSERT_TRUE(reference.Load(text)) << reference.error();
    const SignalBus& bus = blockwise.bus();
    const int count = reference.ModuleCount();

    std::int32_t done = 0;
    while (done < samples) {
        const int wanted = std::uniform_int_distribution<int>(1, BlockLength)(random);
        const std::int32_t block = OneBlock(bus, std::min<std::int32_t>(wanted, samples - done));
        const std::int32_t n = block == 0 ? 1 : block;  // a sample that runs alone
        blockwise.Run(done, done + n, SampleOrder::Blockwise);
        for (std::int32_t t = 0; t < n; ++t) {
            oneByOne.Run(done + t, done + t + 1, SampleOrder::OneByOne);
            reference.RunSample();
            const bool last = t == n - 1;
            for (int m = 0; m < count; ++m) {
                for (int o = 0; o < 2; ++o) {
                    const SignalLevel expected = reference.Output(m, o);
                    const std::int32_t sample = done + t;
                    ASSERT_EQ(oneByOne.bus().OutputTable[m][o], expected)
                        << "sample by sample: module " << m << " output " << o << " sample "
                        << sample << "\n"
                        << text;
                    const bool kept =
                        bus.ModuleTable[m].typeCode != OscillatorType ||
                        (o == 0 ? MainReadBeyondFileDumps(bus, m) : bus.Blocks.syncRead[m]);
                    if (block > 0 && bus.Blocks.keepsRows && (kept || last)) {
                        ASSERT_EQ(bus.Blocks.outputs[m][o][t + 1], expected)
                            << "block-wise: module " << m << " output " << o << " sample " << sample
                            << "\n"
                            << text;
                    }
                    if (last) {
                        ASSERT_EQ(bus.OutputTable[m][o], expected)
                            << "block-wise: module " << m << " output " << o << " after sample "
                            << sample << "\n"
                            << text;
                    }
                }
            }
        }
        done += n;
    }

    blockwise.CloseFiles();
    oneByOne.CloseFiles();
    for (int m = 0; m < count; ++m) {
        const std::string name = std::to_string(m);
        if (text.find("@" + name + "\n") == std::string::npos) continue;
        EXPECT_EQ(ReadFileBytes(dir / ("block" + name)), reference.FileBytes(m))
            << "File dump " << m << ", block-wise\n"
            << text;
        EXPECT_EQ(ReadFileBytes(dir / ("plain" + name)), reference.FileBytes(m))
            << "File dump " << m << ", sample by sample\n"
            << text;
    }
}

// Patches that reach the edges random wiring seldom does; @ names the File dump's file.
TEST(ReferenceRender, EdgesRenderAsTheReference) {
    struct Case {
        const char* name;
        std::int32_t samples;
        const char* patch;
    };
    const Case cases[] = {
        // The triangle's lowest entry, below full scale, into a WAV file.
        {"triangleFloor", 6000, "2\n1 2 1\n16 0 @1\n1 0 1 0 1 0 1 0 1 0\n0 0 0 1 0 1 0 1 0 1 0\n"},
        // An undamped filter whose stored outputs ride on their limit, its cut-off swept by a
        // saw and summed past full scale.
        {"undampedFilter", 30000,
         "3\n1 3 1\n5\n16 1 @2\n1 3000 1 0 1 0 1 6000 1 0\n"
         "0 0 0 0 0 0 1 12000 1 12000 1 12000\n0 1 0 1 0 1 0 1 0 1 0\n"},
        // A sync input held high: the oscillator restarts and its sync output triggers the
        // envelope on every sample; a negative pitch sum.
        {"heldSync", 3000,
         "3\n1 0 1\n7 2 0 12000 5 -12000 5 0 0 0 0 0 0 0 0 0 0 0 0\n16 1 @2\n"
         "1 -12000 1 -5000 1 100 1 0 1 12000\n0 0 1 1 0 1 0 1 0 1 0\n0 1 0 1 0 1 0 1 0 1 0\n"},
        // An envelope that holds 0 for 100 ms, then plucks a ring of three filters (the first
        // one's cut-off fed by the last) and a filter alone with a swept cut-off, restarted by a
        // slow oscillator: silence over blocks of every length, broken in mid-block, and rings
        // that settle on the smallest floats, which are not silence.
        {"ringDownToSilence", 40000,
         "7\n7 3 0 0 100 12000 3 0 3 0 0 0 0 0 0 0 0 0 0\n5\n5\n5\n5\n16 0 @5\n1 3 1\n"
         "0 6 1 1 0 1 0 1 0 1 0\n0 0 0 0 3 0 1 11000 1 0 1 0\n0 1 0 1 12000 1 0 1 0 1 0\n"
         "0 2 0 1 12000 1 0 1 0 1 0\n0 0 0 0 6 0 1 6000 1 0 1 0\n0 3 0 1 0 1 0 1 0 1 0\n"
         "1 0 1 0 1 0 1 0 1 0\n"},
        // Five filters in series, whose ticks the loop interleaves: in passes of three and two,
        // one cut-off moved by an envelope for 50 ms and then held, an undamped filter at the
        // end, and a sixth filter whose cut-off hears the chain and so runs alone.
        {"filtersInSeries", 20000,
         "10\n1 0 1\n7 1 3000 9000 50 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n5\n5\n5\n5\n5\n5\n16 1 @8\n"
         "16 1 @9\n1 4500 1 0 1 0 1 6000 1 0\n1 0 1 0 1 0 1 0 1 0\n0 0 0 1 6000 1 0 1 0 1 9000\n"
         "0 2 0 0 1 0 1 0 1 0 1 10000\n0 3 0 1 5000 1 0 1 0 1 11000\n0 4 0 1 8000 1 0 1 0 1 3000\n"
         "0 5 0 1 7000 1 0 1 0 1 12000\n0 6 0 0 4 0 1 0 1 0 1 9000\n0 7 0 1 0 1 0 1 0 1 0\n"
         "0 5 0 1 0 1 0 1 0 1 0\n"},
    };
    std::mt19937 random(1223);
    for (const Case& c : cases) {
        TempDir dir;
        const std::string text = std::to_string(c.samples) + " " + Renamed(c.patch, "@", dir / "@");
        ExpectRendersAsTheReference(dir, text, c.samples, random);
        ASSERT_FALSE(HasFailure()) << c.name;
    }
}

TEST(ReferenceRender, EngineRendersEverySampleAsTheReference) {
    std::mt19937 random(20261223);
    // Past the first write-out of every File dump's buffer.
    constexpr int Samples = static_cast<int>(SampleFile::BufferSize / 2) + 9000;
    for (int patch = 0; patch < 40; ++patch) {
        TempDir dir;
        std::string text = RandomPatch(random, dir / "@", Samples);
        // Every other patch writes WAV files, whose header moves the buffers' write-outs.
        if (patch % 2 == 1) text = Renamed(text, "\n16 1 ", "\n16 0 ");
        ExpectRendersAsTheReference(dir, text, Samples, random);
        ASSERT_FALSE(HasFailure()) << "patch " << patch;
    }
}

// Feedback groups of every kind, whose members' steps are each made for what they read.
TEST(ReferenceRender, MixedFeedbackGroupsRenderAsTheReference) {
    std::mt19937 random(20261224);
    for (int patch = 0; patch < 150; ++patch) {
        TempDir dir;
        const std::string text = MixedGroupPatch(random, dir / "@", 2000);
        ExpectRendersAsTheReference(dir, text, 2000, random);
        ASSERT_FALSE(HasFailure()) << "patch " << patch;
    }
}

}  // namespace
}  // namespace corvane

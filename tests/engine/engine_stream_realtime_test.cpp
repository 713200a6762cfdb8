// A stream on an audio thread: rendering at every block size from 1 to 8192 and starting over
// at any key allocate, free and lock nothing.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "allocation_counter.h"
#include "engine_stream.h"
#include "random_patch.h"
#include "stream_patches.h"

namespace corvane {
namespace {

TEST(EngineStreamRealTime, RenderingAndStartingOverAllocateAndLockNothing) {
    // A patch whose every start makes its weight tables again, more of them than it began
    // with, and random patches of both makes with a few inputs keyed.
    std::vector<std::pair<std::string, StreamOptions>> patches;
    patches.push_back({testing::KeyedFilterPairText(), testing::KeyedFilterPairOptions()});
    std::mt19937 random(122512);
    for (int round = 0; round < 6; ++round) {
        const std::string text = round % 2 ? testing::MixedGroupPatch(random, "D", 100)
                                           : testing::RandomPatch(random, "D", 100);
        const testing::PatchLines lines = testing::PatchLines::Of(text);
        StreamOptions options;
        for (int m = 0; m < lines.ModuleCount(); ++m)
            for (int k = 0; k < InputsPerModule; ++k)
                if (lines.IsSet(m, k) && (m + k + round) % 3 == 0)
                    options.keyed.push_back({m, k, 100});
        if (round == 5) options.probes = {{0, 0}, {1, 1}};
        patches.push_back({text, options});
    }
    std::vector<std::unique_ptr<EngineStream>> streams;
    for (const auto& [text, options] : patches) {
        streams.push_back(std::make_unique<EngineStream>());
        ASSERT_TRUE(streams.back()->Prepare(text, options)) << streams.back()->Error();
    }
    std::vector<std::vector<std::int16_t>> dumps(MaxModules, std::vector<std::int16_t>(8192));
    std::vector<std::vector<SignalLevel>> probes(2, std::vector<SignalLevel>(8192));
    std::int16_t* dumpRows[MaxModules];
    SignalLevel* probeRows[2] = {probes[0].data(), probes[1].data()};
    for (int d = 0; d < MaxModules; ++d) dumpRows[d] = dumps[d].data();

    // The counter itself must see what it is there to see.
    {
        testing::CountRealTime guard;
        ::operator delete(::operator new(8));  // a new-expression could be optimised away
        EXPECT_EQ(guard.Counts().Allocations, 1);
        EXPECT_EQ(guard.Counts().Frees, 1);
    }

    testing::CountRealTime guard;
    int key = 0;
    for (const int size : {1, 2, 3, 31, 64, 127, 256, 257, 1000, 4096, 4097, 8191, 8192}) {
        for (auto& stream : streams) {
            stream->Reset(key);
            stream->Render(size, dumpRows, probeRows);
            stream->Render(size, dumpRows, probeRows);
            key = (key + 61) % 128;
        }
    }
    const testing::RealTimeCounts counts = guard.Counts();
    EXPECT_EQ(counts.Allocations, 0);
    EXPECT_EQ(counts.Frees, 0);
    EXPECT_EQ(counts.Locks, 0);
}

}  // namespace
}  // namespace corvane

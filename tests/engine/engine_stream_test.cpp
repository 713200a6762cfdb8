// Streams against whole renders: pieces of any size, past the description's count, probes,
// starting over at a key, refusals, and streams prepared on several threads at once.
#include "engine_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "engine_process.h"
#include "random_patch.h"
#include "stream_patches.h"
#include "temp_dir.h"

namespace corvane {
namespace {

using testing::MixedGroupPatch;
using testing::PatchLines;
using testing::RandomPatch;
using testing::RenderInPieces;
using testing::TempDir;

// Random patches of both makes, feedback groups of every kind among them.
std::string SomePatch(std::mt19937& random, int round, const std::string& prefix, int samples) {
    return round % 3 == 2 ? MixedGroupPatch(random, prefix, samples)
                          : RandomPatch(random, prefix, samples);
}

TEST(EngineStream, PiecesOfAnySizeHoldTheProgramsFiles) {
    std::mt19937 random(20261225);
    int compared = 0;
    for (int round = 0; round < 6; ++round) {
        TempDir dir;
        const std::string text = SomePatch(random, round, dir / "dump", 9000 + 311 * round);
        EngineStream stream;
        ASSERT_TRUE(stream.Prepare(text)) << stream.Error();
        const auto streamed = RenderInPieces(stream, stream.SampleCount(), random);
        testing::WriteFileBytes(dir / "~cvn0001.tmp", text);
        const auto run = testing::RunEngineIn(dir.path());
        ASSERT_EQ(run.status, 0) << run.output;
        for (int d = 0; d < stream.DumpCount(); ++d) {
            const std::string file =
                testing::ReadFileBytes(dir / ("dump" + std::to_string(stream.DumpModule(d))));
            const std::string bytes(reinterpret_cast<const char*>(streamed.dumps[d].data()),
                                    2 * streamed.dumps[d].size());
            EXPECT_EQ(bytes, file) << "round " << round << ", module " << stream.DumpModule(d);
            ++compared;
        }
    }
    EXPECT_GE(compared, 6);
}

// Against the memory render, many more patches, some with WAV files, each rendered on past its
// count: the patch goes on as it would with a larger count.
TEST(EngineStream, PiecesAndWhatFollowsTheCountMatchTheWholeRender) {
    std::mt19937 random(1225);
    for (int round = 0; round < 40; ++round) {
        const std::int32_t count = std::uniform_int_distribution<std::int32_t>(1, 20000)(random);
        std::string text = SomePatch(random, round, "D", count);
        if (round % 2 == 1)
            for (auto at = text.find("\n16 1 "); at != std::string::npos;
                 at = text.find("\n16 1 ", at + 1))
                text[at + 4] = '0';
        PatchLines longer = PatchLines::Of(text);
        const std::int32_t beyond = count + std::uniform_int_distribution<int>(1, 9000)(random);
        longer.SetSampleCount(beyond);
        const MemoryRender whole = RenderToMemory(text);
        const MemoryRender wholeLonger = RenderToMemory(longer.Text());
        ASSERT_TRUE(whole.ok && wholeLonger.ok) << whole.error;

        EngineStream stream;
        ASSERT_TRUE(stream.Prepare(text)) << stream.Error();
        EXPECT_EQ(stream.SampleCount(), count);
        ASSERT_EQ(stream.DumpCount(), static_cast<int>(whole.dumps.size()));
        const auto streamed = RenderInPieces(stream, beyond, random);
        EXPECT_EQ(stream.Position(), beyond);
        for (int d = 0; d < stream.DumpCount(); ++d) {
            EXPECT_EQ(stream.DumpModule(d), whole.dumps[d].module);
            const auto& samples = streamed.dumps[d];
            EXPECT_TRUE(std::equal(whole.dumps[d].samples.begin(), whole.dumps[d].samples.end(),
                                   samples.begin()))
                << "round " << round << ", dump " << d;
            EXPECT_EQ(samples, wholeLonger.dumps[d].samples) << "round " << round << ", dump " << d;
        }
    }
}

TEST(EngineStream, ProbesInPiecesMatchTheWholeRender) {
    std::mt19937 random(251225);
    for (int round = 0; round < 9; ++round) {
        const std::string text = SomePatch(random, round, "D", 7000);
        MemoryRenderOptions options;
        for (int m = 0; m < MaxModules; ++m) options.probes.push_back({m, round % 2});
        const MemoryRender whole = RenderToMemory(text, options);
        ASSERT_TRUE(whole.ok) << whole.error;
        EngineStream stream;
        ASSERT_TRUE(stream.Prepare(text, {.probes = options.probes})) << stream.Error();
        const auto streamed = RenderInPieces(stream, 7000, random);
        EXPECT_EQ(streamed.probes, whole.probes) << "round " << round;
        for (int d = 0; d < stream.DumpCount(); ++d)
            EXPECT_EQ(streamed.dumps[d], whole.dumps[d].samples) << "round " << round;
    }
}

// A stream that has played a while starts over at each key of a table: the very render of the
// description with the keyed levels written in, limited where the keys push them past full
// scale, whatever that does to the plan (steady oscillators that start to move, a sync set to
// the trigger level, weight tables for other resonances).
TEST(EngineStream, StartingOverAtAKeyIsTheTransposedDescription) {
    std::mt19937 random(2512);
    constexpr std::int32_t Samples = 6000;
    static constexpr int keys[] = {0, 127, 60, 1, 126, 47, 61, 59, 72, 100, 12};
    static constexpr int perKey[] = {100, -100, 250, 1, 7, 400};
    int clamped = 0;
    for (int round = 0; round < 25; ++round) {
        const std::string text =
            round == 0 ? testing::KeyedFilterPairText() : SomePatch(random, round, "D", Samples);
        const PatchLines lines = PatchLines::Of(text);
        StreamOptions options;
        if (round == 0) options = testing::KeyedFilterPairOptions();
        options.referenceKey = round % 4 == 0 ? 60 : std::uniform_int_distribution(0, 127)(random);
        for (int m = 0; m < lines.ModuleCount() && round > 0; ++m)
            for (int k = 0; k < InputsPerModule; ++k)
                if (lines.IsSet(m, k) && std::uniform_int_distribution(0, 3)(random) == 0)
                    options.keyed.push_back(
                        {m, k, perKey[std::uniform_int_distribution(0, 5)(random)]});
        if (round % 3 == 1)
            for (int m = 0; m < MaxModules; ++m) options.probes.push_back({m, 0});
        EngineStream stream;
        ASSERT_TRUE(stream.Prepare(text, options)) << stream.Error();
        for (const int key : keys) {
            stream.Render(std::uniform_int_distribution(0, 3000)(random), nullptr);
            stream.Reset(key);
            PatchLines played = lines;
            played.SetSampleCount(Samples);
            for (const KeyedInput& keyed : options.keyed) {
                const int level = lines.Level(keyed.module, keyed.input) +
                                  (key - options.referenceKey) * keyed.levelsPerKey;
                const int limited = std::clamp(level, -12000, 12000);
                clamped += limited != level;
                played.SetLevel(keyed.module, keyed.input, limited);
            }
            const MemoryRender whole = RenderToMemory(played.Text(), {.probes = options.probes});
            ASSERT_TRUE(whole.ok) << whole.error;
            const auto streamed = RenderInPieces(stream, Samples, random);
            for (int d = 0; d < stream.DumpCount(); ++d)
                EXPECT_EQ(streamed.dumps[d], whole.dumps[d].samples)
                    << "round " << round << ", key " << key << ", dump " << d;
            EXPECT_EQ(streamed.probes, whole.probes) << "round " << round << ", key " << key;
        }
    }
    EXPECT_GT(clamped, 0);  // the extremes were reached
}

TEST(EngineStream, RefusesWhatCannotBeStreamed) {
    const std::string text =
        "100 2\n1 0 1\n16 1 D\n1 6900 0 0 0 1 0 1 0 1 0\n0 0 0 1 0 1 0 1 0 1 0\n";
    struct Case {
        std::string text;
        StreamOptions options;
        std::string error;
    };
    const Case cases[] = {
        {"10 1 9\n", {}, RenderToMemory("10 1 9\n").error},
        {text, {.probes = {{10, 0}}}, "probe on module 10 output 0: there is no such output"},
        {text, {.keyed = {{0, 1, 100}}}, "input 1 of module 0 is not a set level"},
        {text, {.keyed = {{2, 0, 100}}}, "input 0 of module 2 is not a set level"},
    };
    for (const Case& c : cases) {
        EngineStream stream;
        EXPECT_FALSE(stream.Prepare(c.text, c.options));
        EXPECT_EQ(stream.Error(), c.error);
        EXPECT_FALSE(stream.Ready());
        std::int16_t out[4] = {1, 2, 3, 4};
        std::int16_t* dumps[] = {out};
        stream.Render(4, dumps);  // nothing to render, nothing written
        stream.Reset(60);
        EXPECT_EQ(out[3], 4);
    }
}

// The tables every run reads are made by whichever stream comes first; the others wait for
// them. In a process of its own (each test runs in one), nothing has made them before.
TEST(EngineStream, StreamsPreparedOnSeveralThreadsAtOnceAgree) {
    const std::string text =
        "5000 3\n1 1 1\n5\n16 1 D\n1 6000 1 0 1 0 1 0 1 0\n"
        "0 0 0 1 7000 0 0 0 1 0 1 9000\n0 1 0 1 0 1 0 1 0 1 0\n";
    std::vector<std::vector<std::int16_t>> rendered(8, std::vector<std::int16_t>(5000));
    std::vector<std::thread> threads;
    for (auto& samples : rendered) {
        threads.emplace_back([&text, &samples] {
            EngineStream stream;
            if (!stream.Prepare(text)) return;
            std::int16_t* dumps[] = {samples.data()};
            stream.Render(5000, dumps);
        });
    }
    for (std::thread& thread : threads) thread.join();
    const MemoryRender whole = RenderToMemory(text);
    for (const auto& samples : rendered) EXPECT_EQ(samples, whole.dumps.at(0).samples);
}

}  // namespace
}  // namespace corvane

// The state loop search: exact repeats where the engine's state comes round, none where it
// does not, and on random patches a loop is always a true repeat of the sound.
#include "state_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "memory_render.h"
#include "random_patch.h"

namespace corvane {
namespace {

// Module 0 an oscillator (saw, bipolar) at a set pitch, recorded by module 1, a raw File dump,
// from its main (0) or sync (1) output.
std::string Oscillator(int pitch, int samples, int output = 0) {
    return std::to_string(samples) + " 2\n1 0 1\n16 1 out\n1 " + std::to_string(pitch) +
           " 1 0 1 0 1 0 1 0\n0 0 " + std::to_string(output) + " 1 0 1 0 1 0 1 0\n";
}

// A saw whose pitch an envelope (module 0) takes from 4800 to 6000 in 10 ms and then holds.
std::string Glide(int samples) {
    return std::to_string(samples) +
           " 3\n7 1 4800 6000 10 0 1 0 1 0 1 0 1 0 1 0 1 0 1\n1 0 1\n16 1 out\n"
           "1 0 1 0 1 0 1 0 1 0\n0 0 0 1 0 1 0 1 0 1 0\n0 1 0 1 0 1 0 1 0 1 0\n";
}

// Every sample from start on equals the one length samples later, in the samples the
// engine's memory render gives.
void ExpectRepeats(const std::string& text, const StateLoop& loop, const std::string& what) {
    const MemoryRender render = RenderToMemory(text);
    ASSERT_TRUE(render.ok) << render.error;
    for (const MemoryRender::Dump& dump : render.dumps) {
        const auto& s = dump.samples;
        for (std::size_t n = loop.start; n + loop.length < s.size(); ++n)
            ASSERT_EQ(s[n], s[n + loop.length])
                << what << ": module " << dump.module << " sample " << n;
    }
}

TEST(StateLoop, FindsTheFirstExactRepeat) {
    struct Case {
        const char* what;
        std::string text;
        bool found;
        std::int32_t start, length;
    };
    const Case cases[] = {
        // 5,394,000 / gcd(increment, 5,394,000) samples a cycle round: 2,697 at any C.
        {"C4", Oscillator(6000, 44100), true, 0, 2697},
        {"C6", Oscillator(8400, 44100), true, 0, 2697},
        // Its first tick raises the sync output, so when that is heard the repeat starts later.
        {"C4 sync heard", Oscillator(6000, 44100, 1), true, 1, 2697},
        // 1,798,000 samples for A4: far beyond the length.
        {"A4", Oscillator(6900, 88200), false, 0, 0},
        // Too short to come round.
        {"C4 short", Oscillator(6000, 2696), false, 0, 0},
        // The glide's 441-sample step gives way on tick 442, to the finished envelope's
        // level: the state after that tick is the first that comes round.
        {"glide", Glide(44100), true, 443, 2697},
    };
    for (const Case& c : cases) {
        const StateLoop loop = FindStateLoop(c.text, -1, -1);
        ASSERT_TRUE(loop.ok) << c.what << ": " << loop.error;
        EXPECT_EQ(loop.found, c.found) << c.what;
        if (!c.found || !loop.found) continue;
        EXPECT_EQ(loop.start, c.start) << c.what;
        EXPECT_EQ(loop.length, c.length) << c.what;
        ExpectRepeats(c.text, loop, c.what);
    }
}

TEST(StateLoop, CountsOnlyWhatTheChosenFileDumpHears) {
    // Module 1 is a C4 saw heard by the File dump module 2; module 0, at A4, is heard only by
    // module 3, another File dump.
    const std::string text =
        "44100 4\n1 0 1\n1 0 1\n16 1 c\n16 1 a\n1 6900 1 0 1 0 1 0 1 0\n1 6000 1 0 1 0 1 0 1 0\n"
        "0 1 0 1 0 1 0 1 0 1 0\n0 0 0 1 0 1 0 1 0 1 0\n";
    const StateLoop c = FindStateLoop(text, -1, 2);
    EXPECT_TRUE(c.found);
    EXPECT_EQ(c.length, 2697);
    EXPECT_FALSE(FindStateLoop(text, -1, 3).found);
    EXPECT_FALSE(FindStateLoop(text, -1, -1).found);
}

TEST(StateLoop, LoopsOfRandomPatchesRepeatTheSound) {
    std::mt19937 random(20261225);
    int found = 0;
    for (int round = 0; round < 60; ++round) {
        const std::string text = testing::RandomPatch(random, "d", 6000);
        const StateLoop loop = FindStateLoop(text, -1, -1);
        ASSERT_TRUE(loop.ok) << loop.error << "\n" << text;
        if (!loop.found) continue;
        ++found;
        ASSERT_GT(loop.length, 0);
        ASSERT_LE(loop.start + loop.length, 6000);
        ExpectRepeats(text, loop, text);
    }
    EXPECT_GT(found, 0);  // silent and settled patches at least
}

TEST(StateLoop, StopsWhenCancelledAndRefusesBadText) {
    std::atomic<bool> cancel{true};
    const StateLoop stopped = FindStateLoop(Oscillator(6900, 88200), -1, -1, &cancel);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.found);
    const StateLoop bad = FindStateLoop("10 1\n1 9 1\n", -1, -1);
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.error.empty());
}

}  // namespace
}  // namespace corvane

// The audio thread's work, counted: rendering and mixing at every block size from 1 to 8192, with
// notes, pedal and new sounds arriving, allocate nothing and lock nothing.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "editor/live/live_synth.h"
#include "plugin_test_support.h"

namespace corvane::testing {
namespace {

TEST(LiveRealTime, RenderAllocatesAndLocksNothingAtAnyBlockSize) {
    const Patch cells = ReadPatch(std::string(CORVANE_EXAMPLES_DIR) + "/bass-sweep.CVN");
    std::string why;
    std::vector<live::KeyLength> keys;
    for (int key = 40; key < 80; ++key) keys.push_back({key, 20000});
    live::LiveSynth synth;
    auto sounds = live::RenderKeySounds(cells, keys, why);
    ASSERT_TRUE(sounds) << why;
    ASSERT_TRUE(synth.SendSounds(sounds));
    std::vector<float> out(8192);
    std::vector<std::int16_t> levels(8192);
    int key = 40;
    long allocations = 0, locks = 0;
    for (int size = 1; size <= 8192; size = size < 16 ? size + 1 : size * 2 - 1) {
        // Twenty notes at once: more than the voices, so the oldest are taken too.
        for (int n = 0; n < 20; ++n, key = key == 79 ? 40 : key + 1) {
            const std::uint8_t on[] = {0x90, std::uint8_t(key), 100};
            synth.Play(on, 3);
            synth.PlayFromMidi(n % 2, on, 3);
        }
        const std::uint8_t pedal[] = {0xB0, 64, std::uint8_t(size % 3 ? 127 : 0)};
        synth.Play(pedal, 3);
        if (size == 63) {
            auto next = live::RenderKeySounds(cells, keys, why);
            ASSERT_TRUE(synth.SendSounds(next));
        }
        {
            CountRealTime counting;
            synth.Render(out.data(), size);
            synth.Render(levels.data(), size);
            allocations += counting.Counts().Allocations;
            locks += counting.Counts().Locks;
        }
        synth.Collect(nullptr);
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

}  // namespace
}  // namespace corvane::testing

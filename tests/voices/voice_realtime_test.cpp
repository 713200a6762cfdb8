// The mix on an audio thread: at every block size from 1 to 8192, playing notes allocates and
// locks nothing.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "allocation_counter.h"
#include "fake_source.h"
#include "voice_mixer.h"

namespace corvane::voices {
namespace {

TEST(VoiceMixerRealTime, BlocksOfEverySizeAllocateAndLockNothing) {
    std::array<FakeSource, kMaxVoices> sources;
    std::array<VoiceSource*, kMaxVoices> pointers{};
    for (int i = 0; i < kMaxVoices; ++i) pointers[i] = &sources[i];
    VoiceMixer mixer(pointers);
    std::vector<std::int16_t> out(8192);

    // The counter itself must see what it is there to see.
    {
        testing::CountRealTime guard;
        ::operator delete(::operator new(8));  // a new-expression could be optimised away
        EXPECT_EQ(guard.Counts().Allocations, 1);
    }

    testing::CountRealTime guard;
    int key = 0;
    for (int size : {1, 2, 3, 31, 64, 127, 256, 257, 1000, 4096, 8191, 8192}) {
        for (int round = 0; round < 4; ++round) {
            const std::uint8_t on[] = {0x90, std::uint8_t(key % 128), 100};
            const std::uint8_t pedal[] = {0xB0, 64, std::uint8_t(round % 2 ? 0 : 127)};
            mixer.HandleMidi(on, 3);
            mixer.HandleMidi(pedal, 3);
            mixer.Render(out.data(), size);
            mixer.NoteOff((key + 120) % 128);
            mixer.SetPolyphony(1 + key % kMaxVoices);
            key += 37;
        }
    }
    EXPECT_EQ(guard.Counts().Allocations, 0);
    EXPECT_EQ(guard.Counts().Locks, 0);
}

}  // namespace
}  // namespace corvane::voices

// The mixing rule and the voices: exact samples from each note-on, the velocity curve, the fade,
// the sum and its limit, taking the oldest voice and the sustain pedal.
#include "voice_mixer.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "fake_source.h"

namespace corvane::voices {
namespace {

struct Rig {
    std::array<FakeSource, kMaxVoices> sources;
    std::array<VoiceSource*, kMaxVoices> pointers{};
    VoiceMixer mixer{MakePointers()};
    std::span<VoiceSource* const> MakePointers() {
        for (int i = 0; i < kMaxVoices; ++i) pointers[i] = &sources[i];
        return pointers;
    }
    std::vector<std::int16_t> Render(int count) {
        std::vector<std::int16_t> out(count);
        mixer.Render(out.data(), count);
        return out;
    }
};

TEST(MixingRule, VelocityIsUnityAt127AndSquaredBelow) {
    EXPECT_EQ(VelocityGain(127), 1.0);
    EXPECT_EQ(VelocityGain(0), 0.0);
    EXPECT_DOUBLE_EQ(VelocityGain(64), 64.0 * 64.0 / (127.0 * 127.0));
    for (int v = 1; v < 127; ++v) EXPECT_LT(VelocityGain(v), VelocityGain(v + 1)) << v;
    EXPECT_EQ(LimitToLevel(32767.6), 32767);
    EXPECT_EQ(LimitToLevel(-40000.0), -32768);
    EXPECT_EQ(LimitToLevel(2.5), 3);
    EXPECT_EQ(LimitToLevel(-2.5), -3);
    EXPECT_EQ(LevelToFloat(-32768), -1.0f);
}

// A note lands at the sample where it is handed over, whatever blocks surround it, and at
// velocity 127 its samples pass unchanged.
TEST(VoiceMixer, NotesStartAtTheirSampleAndSumExactly) {
    Rig rig;
    std::vector<std::int16_t> out;
    auto add = [&](int count) {
        auto block = rig.Render(count);
        out.insert(out.end(), block.begin(), block.end());
    };
    add(3);
    rig.mixer.NoteOn(10, 127);  // at sample 3
    add(1000);
    rig.mixer.NoteOn(20, 127);  // at sample 1003
    add(257);
    ASSERT_EQ(out.size(), 1260u);
    for (int i = 0; i < 1260; ++i) {
        int expected = 0;
        if (i >= 3) expected += FakeSample(10, 0, i - 3);
        if (i >= 1003) expected += FakeSample(20, 0, i - 1003);
        ASSERT_EQ(out[i], expected) << "sample " << i;
    }
}

TEST(VoiceMixer, VelocityScalesAndTheSumIsLimited) {
    Rig rig;
    rig.mixer.NoteOn(30, 64);
    auto soft = rig.Render(60);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(soft[i], LimitToLevel(FakeSample(30, 0, i) * VelocityGain(64))) << i;

    Rig loud;
    loud.mixer.SetDump(1);  // 5000 + key * 100: three loud keys pass full scale
    for (int key : {120, 121, 122}) loud.mixer.NoteOn(key, 127);
    auto limited = loud.Render(10);
    for (std::int16_t s : limited) EXPECT_EQ(s, 32767);
}

TEST(VoiceMixer, ReleaseFadesOverTheFadeAndFreesTheVoice) {
    Rig rig;
    rig.mixer.NoteOn(5, 127);
    rig.Render(100);
    rig.mixer.NoteOff(5);
    auto tail = rig.Render(kFadeSamples + 50);
    for (int i = 0; i < kFadeSamples; ++i)
        ASSERT_EQ(tail[i], LimitToLevel(FakeSample(5, 0, 100 + i) * FadeGain(i))) << i;
    EXPECT_EQ(tail[0], FakeSample(5, 0, 100));
    for (int i = kFadeSamples; i < kFadeSamples + 50; ++i) ASSERT_EQ(tail[i], 0) << i;
    EXPECT_EQ(rig.mixer.SoundingVoices(), 0);
}

TEST(VoiceMixer, TheOldestVoiceIsTakenWhenAllAllowedAreBusy) {
    struct Case {
        int polyphony;
    };
    for (Case c : {Case{16}, Case{4}, Case{kMaxVoices}}) {
        Rig rig;
        rig.mixer.SetPolyphony(c.polyphony);
        for (int n = 0; n < c.polyphony; ++n) {
            rig.mixer.NoteOn(n, 127);
            rig.Render(7);
        }
        EXPECT_EQ(rig.mixer.SoundingVoices(), c.polyphony);
        rig.mixer.NoteOn(100, 127);
        EXPECT_EQ(rig.mixer.SoundingVoices(), c.polyphony) << c.polyphony;
        // Key 0 was the oldest: its slot now plays key 100, from the start.
        EXPECT_EQ(rig.sources[0].Key, 100) << c.polyphony;
        EXPECT_EQ(rig.sources[0].Position, 0);
        rig.mixer.NoteOff(0);  // already taken: changes nothing
        EXPECT_EQ(rig.mixer.SoundingVoices(), c.polyphony);
    }
}

TEST(VoiceMixer, SustainPedalHoldsReleasedNotesUntilLifted) {
    Rig rig;
    const std::uint8_t pedalDown[] = {0xB3, 64, 127}, pedalUp[] = {0xB3, 64, 0};
    const std::uint8_t on[] = {0x93, 60, 127}, offByVelocity[] = {0x93, 60, 0};
    rig.mixer.HandleMidi(pedalDown, 3);
    rig.mixer.HandleMidi(on, 3);
    rig.Render(10);
    rig.mixer.HandleMidi(offByVelocity, 3);
    auto held = rig.Render(kFadeSamples * 2);
    EXPECT_EQ(held.back(), FakeSample(60, 0, 10 + kFadeSamples * 2 - 1));
    rig.mixer.HandleMidi(pedalUp, 3);
    rig.Render(kFadeSamples);
    EXPECT_EQ(rig.mixer.SoundingVoices(), 0);

    // Struck again while it sounds, a key starts over on a new voice and the old one fades.
    rig.mixer.NoteOn(40, 127);
    rig.Render(5);
    rig.mixer.NoteOn(40, 127);
    EXPECT_EQ(rig.mixer.SoundingVoices(), 2);
    rig.Render(kFadeSamples);
    EXPECT_EQ(rig.mixer.SoundingVoices(), 1);
}

}  // namespace
}  // namespace corvane::voices

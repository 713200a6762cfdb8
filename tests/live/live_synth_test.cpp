// The live synthesiser and the performance render against the mixing rule worked out by hand:
// notes at their samples, velocities, fades and the sustain pedal; events handed over between
// blocks of any size; an edited patch heard from the next note on.
#include "editor/live/live_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "editor/live/performance.h"
#include "expected_mix.h"

namespace corvane::testing {
namespace {

const std::string kExamples = CORVANE_EXAMPLES_DIR;

// Each case pairs the MIDI sent in with the notes it should sound, written as key, velocity, first
// sample and release sample. RenderPerformance turns the messages into one dump, which must equal,
// sample for sample, what ExpectedLevels mixes from the notes.
TEST(Performance, RendersEachNoteAtItsSampleByTheMixingRule) {
    const Patch cells = ReadPatch(kExamples + "/bass-sweep.CVN");
    // In the first case key 67 starts on channel 2 (0x91) and ends at 9000 by a note-on of
    // velocity 0 on channel 1, so a release goes by key, not by channel. In the second, controller
    // 64 is down when key 48 is released at 300, so the note lasts until the pedal lifts at 4000.
    const struct {
        const char* Name;
        MidiPerformance Played;
        std::vector<Note> Heard;
    } cases[] = {
        {"overlapping notes and velocities",
         {{Message(0, 0x90, 60, 127), Message(1000, 0x91, 67, 64), Message(5000, 0x80, 60, 0),
           Message(9000, 0x90, 67, 0)},
          12000},
         {{60, 127, 0, 5000}, {67, 64, 1000, 9000}}},
        {"the pedal holds a released note until it is lifted",
         {{Message(10, 0xB0, 64, 127), Message(20, 0x90, 48, 100), Message(300, 0x80, 48, 0),
           Message(4000, 0xB0, 64, 0)},
          4000},
         {{48, 100, 20, 4000}}},
        {"a note held at the end is let go there",
         {{Message(7, 0x90, 72, 127)}, 3000},
         {{72, 127, 7, 3000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const live::PerformanceResult rendered = live::RenderPerformance(cells, c.Played);
        ASSERT_TRUE(rendered.Ok) << rendered.Problem;
        ASSERT_EQ(rendered.Dumps.size(), 1u);
        // The render runs one fade past the end, room for a note let go at EndSample to die away.
        const std::int64_t length = c.Played.EndSample + voices::kFadeSamples;
        const auto expected = ExpectedLevels(cells, c.Heard, length);
        // More than half the expected samples must be non-zero, or two silent renders would pass
        // as equal.
        EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](int v) { return v != 0; }),
                  length / 2);
        EXPECT_EQ(FirstDifference(rendered.Dumps[0], expected), -1);
    }
}

TEST(Performance, AKeyThePatchCannotReachIsReported) {
    const Patch cells = ReadPatch(kExamples + "/bass-sweep.CVN");
    const live::PerformanceResult rendered =
        live::RenderPerformance(cells, {{Message(0, 0x90, 0, 127)}, 100});
    EXPECT_FALSE(rendered.Ok);
    EXPECT_NE(rendered.Problem.find("at key 0,"), std::string::npos) << rendered.Problem;
}

// Renders each key to the same length. A failure is recorded with EXPECT, since ASSERT cannot
// leave a function that returns a value, so the pointer may come back empty.
std::unique_ptr<live::KeySounds> Sounds(const Patch& cells, std::vector<int> keys, int length) {
    std::vector<live::KeyLength> asked;
    for (int key : keys) asked.push_back({key, length});
    std::string why;
    auto sounds = live::RenderKeySounds(cells, asked, why);
    EXPECT_TRUE(sounds) << why;
    return sounds;
}

TEST(LiveSynth, BlocksOfAnySizeGiveWhatThePlayedNotesRenderTo) {
    const Patch cells = ReadPatch(kExamples + "/bass-sweep.CVN");
    live::LiveSynth synth;
    auto sounds = Sounds(cells, {55, 60, 62}, 30000);
    ASSERT_TRUE(synth.SendSounds(sounds));

    // The editor's events fall between blocks of random sizes; the synth says where they fell.
    std::mt19937 random(7);
    const std::uint8_t steps[][3] = {{0x90, 60, 127}, {0x90, 62, 90}, {0x80, 60, 0},
                                     {0x90, 55, 127}, {0x80, 62, 0},  {0x80, 55, 0}};
    std::vector<std::int16_t> heard;
    std::vector<std::int16_t> block(8192);
    for (const auto& step : steps) {
        synth.Play(step, 3);
        // Eighteen blocks of at most 1500 samples make 27000, under the 30000 each sound was
        // rendered to, so no note outlasts its sound.
        for (int n = 0; n < 3; ++n) {
            const int size = std::uniform_int_distribution<int>(1, 1500)(random);
            synth.Render(block.data(), size);
            heard.insert(heard.end(), block.begin(), block.begin() + size);
        }
    }
    // This last block gives the final release time to fade, and matches the fade that
    // RenderPerformance adds after its end.
    synth.Render(block.data(), voices::kFadeSamples);
    heard.insert(heard.end(), block.begin(), block.begin() + voices::kFadeSamples);
    std::vector<TimedMidi> played;
    synth.Collect(&played);
    ASSERT_EQ(played.size(), 6u);

    std::vector<Note> notes;
    for (const TimedMidi& event : played) {
        if (event.Bytes[0] == 0x90) notes.push_back({event.Bytes[1], event.Bytes[2], event.Sample});
        // Each key is struck once, so a note-off belongs to the one note with that key.
        for (Note& note : notes)
            if (event.Bytes[0] == 0x80 && note.Key == event.Bytes[1]) note.Off = event.Sample;
    }
    const auto length = std::int64_t(heard.size());
    EXPECT_EQ(FirstDifference(heard, ExpectedLevels(cells, notes, length)), -1);
    // And the performance render of what was played is what was heard.
    const live::PerformanceResult rendered =
        live::RenderPerformance(cells, {played, length - voices::kFadeSamples});
    ASSERT_TRUE(rendered.Ok) << rendered.Problem;
    EXPECT_EQ(FirstDifference(rendered.Dumps[0], heard), -1);
}

TEST(LiveSynth, HeldNotesFinishAsTheyBeganAndTheNextNotesPlayTheEditedPatch) {
    const Patch before = ReadPatch(kExamples + "/bass-sweep.CVN");
    const Patch after = ReadPatch(kExamples + "/pwm-pad.CVN");
    live::LiveSynth synth;
    auto first = Sounds(before, {60, 64}, 20000);
    ASSERT_TRUE(synth.SendSounds(first));
    std::vector<std::int16_t> heard(12000);
    const std::uint8_t on60[] = {0x90, 60, 127}, on64[] = {0x90, 64, 127};
    synth.Play(on60, 3);
    synth.Render(heard.data(), 3000);
    auto second = Sounds(after, {60, 64}, 20000);
    // Key 60 is still held while the sounds are replaced; it must go on from the first set.
    ASSERT_TRUE(synth.SendSounds(second));
    synth.Play(on64, 3);
    synth.Render(heard.data() + 3000, 9000);

    // Key 64 enters at sample 3000 with its own sample 0, so heard sample 11999 needs new64[8999],
    // its last. The sum is limited once, after adding, and nothing is released, so no fade enters.
    std::vector<std::int16_t> expected(12000);
    const auto old60 = KeyRender(before, 60, 12000), new64 = KeyRender(after, 64, 9000);
    for (int i = 0; i < 12000; ++i)
        expected[i] = voices::LimitToLevel(old60[i] + (i >= 3000 ? new64[i - 3000] : 0));
    EXPECT_EQ(FirstDifference(heard, expected), -1);
}

}  // namespace
}  // namespace corvane::testing

// A voice on the engine's stream against the exact render of the patch transposed by the key
// rule, at keys from the lowest to the highest, its oscillators and a filter following.
#include "stream_voice.h"

#include <gtest/gtest.h>

#include <random>

#include "editor/model/project_file.h"
#include "editor/preview/preview_render.h"

namespace corvane {
namespace {

Patch ReadExample(const std::string& name) {
    Patch cells;
    std::string why;
    EXPECT_EQ(ReadProjectFile(std::string(CORVANE_EXAMPLES_DIR) + "/" + name, cells, &why),
              FileResult::Done)
        << why;
    return cells;
}

// The first count samples of each File dump at key, as the engine renders the transposed
// patch; silence at a key the rule cannot play the patch at.
std::vector<std::vector<std::int16_t>> KeyRender(const Patch& cells, int key, int dumps,
                                                 std::int32_t count) {
    const TransposedPatch played = TransposePatch(cells, key);
    std::vector<std::vector<std::int16_t>> samples(dumps, std::vector<std::int16_t>(count));
    if (!played.Ok()) return samples;
    PreviewRequest request;
    request.Cells = played.Cells;
    request.SampleCount = count;
    request.SampleFileDirectory = "/";
    const PreviewResult result = RenderPreview(request, nullptr);
    EXPECT_TRUE(result.Ok) << result.Problem;
    for (int d = 0; d < dumps && result.Ok; ++d) samples[d] = result.Render.dumps.at(d).samples;
    return samples;
}

TEST(StreamVoice, EveryNoteIsTheTransposedPatchsRender) {
    std::vector<std::pair<std::string, Patch>> patches;
    for (const char* name : {"bass-sweep.CVN", "sync-lead.CVN", "arpeggio.CVN", "pwm-pad.CVN"})
        patches.push_back({name, ReadExample(name)});
    // Every filter tracking the key too, from another reference key.
    Patch tracking = ReadExample("bass-sweep.CVN");
    KeySettings settings = KeySettingsOf(tracking);
    settings.Reference = 48;
    for (int k = 0; k < kCellCount; ++k)
        if (tracking[k].TypeCode == kLowPassFilter) settings.Choices[k] = KeyChoice::Follows;
    ApplyKeySettings(tracking, settings);
    patches.push_back({"bass-sweep.CVN, filters tracking", tracking});

    std::mt19937 random(1225);
    constexpr std::int32_t Samples = 30000;
    int silent = 0, sounding = 0;
    for (const auto& [name, cells] : patches) {
        SCOPED_TRACE(name);
        std::string why;
        const std::optional<StreamPatch> patch = MakeStreamPatch(cells, why);
        ASSERT_TRUE(patch) << why;
        StreamVoice voice;
        ASSERT_TRUE(voice.Prepare(*patch, why)) << why;
        for (const int key : {0, 1, 24, 59, 60, 61, 84, 108, 126, 127}) {
            SCOPED_TRACE(key);
            std::vector<std::int16_t> before(777);
            voice.Render(0, before.data(), 777);  // whatever played before the note
            voice.Restart(key);
            const auto expected = KeyRender(cells, key, patch->DumpCount, Samples);
            (TransposePatch(cells, key).Ok() ? sounding : silent) += 1;
            // One dump a voice: each dump from a start of its own.
            for (int d = 0; d < patch->DumpCount; ++d) {
                if (d > 0) voice.Restart(key);
                std::vector<std::int16_t> got(Samples);
                for (std::int32_t done = 0; done < Samples;) {
                    const int n = std::min<std::int32_t>(
                        std::uniform_int_distribution(1, 5000)(random), Samples - done);
                    voice.Render(d, got.data() + done, n);
                    done += n;
                }
                EXPECT_EQ(got, expected[d]) << "dump " << d;
            }
            std::vector<std::int16_t> none(64, 1);
            voice.Render(patch->DumpCount, none.data(), 64);
            EXPECT_EQ(none, std::vector<std::int16_t>(64, 0));
        }
    }
    EXPECT_GT(silent, 0);  // keys the rule pushes a level out of range at stay silent
    EXPECT_GT(sounding, 0);
}

TEST(StreamVoice, AVoiceNeverPreparedIsSilent) {
    StreamVoice voice;
    std::vector<std::int16_t> out(100, 7);
    voice.Restart(60);
    voice.Render(0, out.data(), 100);
    EXPECT_EQ(out, std::vector<std::int16_t>(100, 0));
}

}  // namespace
}  // namespace corvane

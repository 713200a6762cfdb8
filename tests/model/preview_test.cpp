// Previews: the column reduction against a plain computation, what a render hands back per
// cell, and the background renderer keeping only the newest request.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>

#include "editor/model/catalogue.h"
#include "editor/model/waveform_columns.h"
#include "editor/preview/background_render.h"
#include "editor/preview/preview_render.h"

namespace corvane {
namespace {

// Sample j of the stretch lies in column c when c * count / columns <= j, the column's
// start rounded down; solved for c, sample by sample.
std::vector<WaveColumn> PlainColumns(const std::vector<std::int16_t>& samples, std::int64_t first,
                                     std::int64_t count, int columns) {
    // Columns that get no sample keep the value of a fresh WaveColumn, which is what ReduceColumns
    // has to give for them too.
    std::vector<WaveColumn> result(columns);
    std::vector<bool> seen(columns, false);
    // With fewer samples than columns, each column shows the one sample at its start. For 2
    // samples on 400 columns, columns 0 to 199 give c * 2 / 400 = 0 and columns 200 to 399 give 1.
    if (count < columns) {
        for (int c = 0; c < columns; ++c) {
            const std::int64_t i = first + c * count / columns;
            if (i >= 0 && i < std::int64_t(samples.size())) result[c] = {samples[i], samples[i]};
        }
        return result;
    }
    for (std::int64_t j = 0; j < count; ++j) {
        const std::int64_t i = first + j;
        if (i < 0 || i >= std::int64_t(samples.size())) continue;
        // The largest c whose rounded-down start is at most j satisfies c * count < (j + 1) *
        // columns, hence the - 1 before dividing. With 5 samples on 2 columns, j = 1 gives 3 / 5 =
        // 0 and j = 2 gives 5 / 5 = 1, so the columns hold 2 and 3 samples. The last j gives
        // columns - 1, so c stays in range.
        const int c = int(((j + 1) * columns - 1) / count);
        const std::int16_t s = samples[i];
        // The first sample sets both ends, so that the value of a fresh column never widens the
        // range.
        if (!seen[c]) result[c] = {s, s};
        result[c].Min = std::min(result[c].Min, s);
        result[c].Max = std::max(result[c].Max, s);
        seen[c] = true;
    }
    return result;
}

TEST(WaveformColumns, MatchPlainComputation) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(-32768, 32767);
    std::vector<std::int16_t> samples(10007);
    for (auto& s : samples) s = std::int16_t(level(random));
    // The two extremes lie side by side where the "single sample zoom" case starts, so that case
    // reads exactly these two.
    samples[5000] = -32768;
    samples[5001] = 32767;
    struct Case {
        const char* name;
        std::int64_t first, count;
        int columns;
    };
    const Case cases[] = {
        {"whole, uneven split", 0, 10007, 640},    {"one column", 0, 10007, 1},
        {"a sample a column", 100, 300, 300},      {"fewer samples than columns", 4990, 37, 500},
        {"single sample zoom", 5000, 2, 400},      {"stretch past the end", 9000, 4000, 333},
        {"stretch before the start", -50, 120, 7}, {"columns of 2 and 3 samples", 1, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReduceColumns(samples, c.first, c.count, c.columns),
                  PlainColumns(samples, c.first, c.count, c.columns));
    }
    // The empty requests are checked apart because PlainColumns does not cover them: for a count
    // of 0 it would put sample 0 into each column, and for 0 columns it would index an empty
    // result.
    EXPECT_TRUE(ReduceColumns(samples, 0, 0, 10) == std::vector<WaveColumn>(10));
    EXPECT_TRUE(ReduceColumns(samples, 0, 100, 0).empty());
}

TEST(WaveformColumns, PeakAndFullScale) {
    struct Case {
        std::vector<std::int16_t> samples;
        int peak;
        std::int64_t fullScale;
    };
    // The peak is wider than a sample, since the magnitude of -32768 is 32768. Full scale counts
    // samples of magnitude 32767 or more, so -32767 counts and 32766 does not.
    const Case cases[] = {
        {{}, 0, 0},
        {{0, 12000, -11999}, 12000, 0},
        {{-32767, 5}, 32767, 1},
        {{-32768, 3, 32767, 32767}, 32768, 3},
        {{32766, -32766}, 32766, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PeakMagnitude(c.samples), c.peak);
        EXPECT_EQ(FullScaleSamples(c.samples), c.fullScale);
    }
}

// Sets the same time in every step, including those beyond the step count, so a length that summed
// unused steps would come out too long.
Patch EnvelopePatch(std::int16_t stepMs, std::int16_t steps) {
    Patch cells = EmptyPatch();
    PlaceModule(cells, 0, kEnvelopeGenerator);
    cells[0].Params[kEnvStepCount] = steps;
    for (int j = 0; j < kEnvMaxSteps; ++j) cells[0].Params[kEnvFirstTime + j] = stepMs;
    return cells;
}

TEST(PreviewRender, LengthIsWhatGenerateProposesUpToAMinute) {
    Patch none = EmptyPatch();
    PlaceModule(none, 0, kOscillator);
    // Without an envelope there is no time to go by, and the default length is taken. An envelope
    // whose times add up to zero falls back to it as well.
    EXPECT_EQ(PreviewSampleCount(none), kDefaultPreviewSamples);
    // 3 steps of 750 ms make 2250 ms, and at 44.1 samples a millisecond that is 99225.
    EXPECT_EQ(PreviewSampleCount(EnvelopePatch(750, 3)), 99225);  // 2.25 s
    EXPECT_EQ(PreviewSampleCount(EnvelopePatch(0, 3)), kDefaultPreviewSamples);
    // 8 steps of 30 s would be 240 s, so the upper limit decides.
    EXPECT_EQ(PreviewSampleCount(EnvelopePatch(30000, 8)), kMaxPreviewSamples);
}

// Cell 5 (lower row, first column) comes before cell 1 in the description, so the File dumps'
// order is not the cells'.
Patch TwoDumps() {
    Patch cells = EmptyPatch();
    PlaceModule(cells, 0, kOscillator);
    PlaceModule(cells, 1, kFileDump);  // fed by the oscillator
    PlaceModule(cells, 5, kFileDump);  // fed by nothing: silence
    cells[1].SampleFileName = "TONE.WAV";
    cells[5].SampleFileName = "QUIET.WAV";
    // Inputs count from 1, and a source is a pair of cell and output: input 1 of cell 1 takes
    // output 1 of cell 0.
    cells[1].InputSource[1] = {0, 1};
    return cells;
}

TEST(PreviewRender, DumpsAndProbesBelongToTheirCells) {
    // The probes are pairs of cell and output. Their levels come back in the order asked for, and
    // a probe of an output that does not exist keeps its place with an empty list.
    PreviewRequest request{TwoDumps(), 2000, "/nowhere", {{0, 1}, {0, 2}, {3, 1}, {1, 1}}};
    const PreviewResult result = RenderPreview(request, nullptr);
    ASSERT_TRUE(result.Ok) << result.Problem;
    // Dumps are listed in the order of the description, 5 before 1, so samples have to be looked
    // up by cell and not by position.
    EXPECT_EQ(result.DumpCells(), (std::vector<int>{5, 1}));
    ASSERT_NE(result.DumpSamples(1), nullptr);
    ASSERT_NE(result.DumpSamples(5), nullptr);
    EXPECT_EQ(result.DumpSamples(0), nullptr);
    EXPECT_EQ(result.DumpSamples(1)->size(), 2000u);
    EXPECT_GT(PeakMagnitude(*result.DumpSamples(1)), 0);
    EXPECT_EQ(PeakMagnitude(*result.DumpSamples(5)), 0);
    ASSERT_EQ(result.ProbeLevels.size(), 4u);
    EXPECT_EQ(result.ProbeLevels[0].size(), 2000u);
    // The sync output is a trigger: low, or exactly full scale.
    ASSERT_EQ(result.ProbeLevels[1].size(), 2000u);
    EXPECT_TRUE(std::all_of(result.ProbeLevels[1].begin(), result.ProbeLevels[1].end(),
                            [](SignalLevel l) { return l == 0 || l == FullScale; }));
    EXPECT_TRUE(result.ProbeLevels[2].empty());  // an empty cell
    EXPECT_TRUE(result.ProbeLevels[3].empty());  // a File dump has no outputs
}

TEST(PreviewRender, RefusedPatchAndCancelledRenderGiveNoSamples) {
    Patch cells = TwoDumps();
    cells[1].SampleFileName.clear();
    const PreviewResult refused = RenderPreview({cells, 100, "/nowhere", {}}, nullptr);
    EXPECT_FALSE(refused.Ok);
    EXPECT_FALSE(refused.Problem.empty());

    // The flag is set before the render starts, and the longest length is asked for, so a render
    // that ignored it would show in the rendered count.
    std::atomic<bool> cancel{true};
    const PreviewResult cancelled =
        RenderPreview({TwoDumps(), kMaxPreviewSamples, "", {}}, &cancel);
    EXPECT_FALSE(cancelled.Ok);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_LT(cancelled.Render.rendered, kMaxPreviewSamples);
}

TEST(BackgroundRenderer, HandsOnOnlyTheNewestRequest) {
    // These three are declared before the renderer, so they outlive it and a late callback still
    // finds them. The lock below is declared after it and is released before the renderer is
    // destroyed.
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::pair<std::uint64_t, std::int32_t>> finished;
    BackgroundRenderer renderer([&](std::shared_ptr<const PreviewResult> result, std::uint64_t n) {
        std::lock_guard lock(mutex);
        finished.emplace_back(n, result->SampleCount);
        done.notify_all();
    });
    // A minute, superseded twice at once: only the last one finishes.
    renderer.Start({TwoDumps(), kMaxPreviewSamples, "", {}});
    renderer.Start({TwoDumps(), kMaxPreviewSamples - 1, "", {}});
    const std::uint64_t last = renderer.Start({TwoDumps(), 441, "", {}});
    std::unique_lock lock(mutex);
    // The predicate also covers a callback that came before the wait began, whose notification
    // would otherwise be missed.
    ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(60), [&] { return !finished.empty(); }));
    // Comparing the whole list shows both that the number handed on is the one Start returned and
    // that no superseded request was handed on before it.
    EXPECT_EQ(finished, (std::vector<std::pair<std::uint64_t, std::int32_t>>{{last, 441}}));
}

}  // namespace
}  // namespace corvane

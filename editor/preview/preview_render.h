// A preview: the patch rendered into memory through the same description Generate writes, so
// what is heard and drawn is what the sample files would hold.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/model/length.h"
#include "editor/model/patch.h"
#include "engine/memory_render.h"

namespace corvane {

// Without an envelope to say how long the patch lasts, a preview plays two seconds; with one,
// it plays what Generate would propose, up to a minute.
inline constexpr std::int32_t kDefaultPreviewSamples = 2 * kSampleRate;
inline constexpr std::int32_t kMaxPreviewSamples = 60 * kSampleRate;

std::int32_t PreviewSampleCount(const Patch& cells);

// An output of a cell to record: output 1 (main) or 2 (sync), as the editor numbers them.
struct CellProbe {
    int Cell = 0;
    int Output = 1;
    bool operator==(const CellProbe&) const = default;
};

struct PreviewRequest {
    Patch Cells;
    std::int32_t SampleCount = kDefaultPreviewSamples;
    // Only named in the description's paths; nothing is written there.
    std::string SampleFileDirectory;
    std::vector<CellProbe> Probes;
    // Count the samples each File dump receives limited at full scale (a slower render where
    // there are any).
    bool CountLimited = false;
};

struct PreviewResult {
    bool Ok = false;
    // Why nothing was rendered: the writer's refusals, or the engine's reading error.
    std::string Problem;
    bool Cancelled = false;
    Patch Cells;  // as rendered
    std::int32_t SampleCount = 0;
    MemoryRender Render;
    // Index into Render.dumps of each cell's File dump; −1 for other cells.
    std::array<int, kCellCount> DumpOfCell{};
    // One per probe asked for; empty for a probe on an empty cell or an output it lacks.
    std::vector<std::vector<SignalLevel>> ProbeLevels;

    // The samples of cell's File dump, or nullptr.
    const std::vector<std::int16_t>* DumpSamples(int cell) const;
    // How many of them were limited at full scale (counted when the request asked for it).
    std::int64_t LimitedSamples(int cell) const;
    // The cells holding File dumps, in description order (the first is played by default).
    std::vector<int> DumpCells() const;
};

// Renders on the calling thread; cancel (may be nullptr) stops it early.
PreviewResult RenderPreview(const PreviewRequest& request, const std::atomic<bool>* cancel);

}  // namespace corvane

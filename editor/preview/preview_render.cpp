// A preview: the patch rendered into memory through the description Generate writes.
#include "editor/preview/preview_render.h"

#include "editor/model/catalogue.h"
#include "editor/model/description_writer.h"
#include "editor/model/length.h"

namespace corvane {

// A patch becomes a description, the description's text is rendered in memory, and the engine's
// dumps and probes are then matched back to the cells they came from. The preview length is worked
// out separately, for the caller to put in the request. The result carries its own copy of the
// patch, so cell numbers used with it refer to what was rendered and not to later edits.
std::int32_t PreviewSampleCount(const Patch& cells) {
    // The same text and parsing as the Generate dialog's proposal, so the counts agree.
    const std::string proposed = DefaultSampleLengthText(cells);
    const std::optional<std::int32_t> count =
        proposed.empty() ? std::nullopt : ParseSampleLength(proposed, LengthUnit::Seconds);
    if (!count || *count <= 0) return kDefaultPreviewSamples;
    // A proposal of 90 seconds is cut to 60; one that is missing, unreadable or not positive has
    // already become two seconds.
    return std::min(*count, kMaxPreviewSamples);
}

const std::vector<std::int16_t>* PreviewResult::DumpSamples(int cell) const {
    // The pointer leads into Render, so it is valid only as long as this result is.
    if (cell < 0 || cell >= kCellCount || DumpOfCell[cell] < 0) return nullptr;
    return &Render.dumps[DumpOfCell[cell]].samples;
}

std::int64_t PreviewResult::LimitedSamples(int cell) const {
    if (cell < 0 || cell >= kCellCount || DumpOfCell[cell] < 0) return 0;
    return Render.dumps[DumpOfCell[cell]].limited;
}

std::vector<int> PreviewResult::DumpCells() const {
    std::vector<int> cells;
    // Dumps are the outer loop, so the order is theirs: dump 0 in cell 7 and dump 1 in cell 2 give
    // 7, 2.
    for (int d = 0; d < int(Render.dumps.size()); ++d)
        for (int k = 0; k < kCellCount; ++k)
            if (DumpOfCell[k] == d) cells.push_back(k);
    return cells;
}

PreviewResult RenderPreview(const PreviewRequest& request, const std::atomic<bool>* cancel) {
    PreviewResult result;
    // The array starts as zeros, which would give each cell dump 0. It is set before the early
    // returns so that a failed result has no dumps either.
    result.DumpOfCell.fill(-1);
    result.Cells = request.Cells;
    result.SampleCount = request.SampleCount;
    const Description description =
        BuildDescription(result.Cells, request.SampleCount, request.SampleFileDirectory);
    if (description.Refused()) {
        result.Problem = RefusalText(description);
        return result;
    }
    MemoryRenderOptions options;
    options.cancel = cancel;
    options.countLimited = request.CountLimited;
    // Probes the engine can take; the others stay empty.
    std::vector<int> probeSlot(request.Probes.size(), -1);
    for (std::size_t p = 0; p < request.Probes.size(); ++p) {
        const CellProbe& probe = request.Probes[p];
        if (probe.Cell < 0 || probe.Cell >= kCellCount) continue;
        const CellRecord& cell = result.Cells[probe.Cell];
        if (!cell.IsOccupied() || probe.Output < 1 ||
            probe.Output > CatalogueEntry(cell.TypeCode).OutputCount)
            continue;
        // Skipped probes take no place in the engine's list, so positions differ: if the second of
        // three is skipped, the slots are 0, -1, 1.
        probeSlot[p] = int(options.probes.size());
        // The editor counts outputs from 1, the engine's probes from 0.
        options.probes.push_back({cell.DescriptionIndex, probe.Output - 1});
    }
    result.Render = RenderToMemory(DescriptionText(description), options);
    result.Cancelled = result.Render.cancelled;
    if (!result.Render.ok) {
        result.Problem = result.Render.error;
        return result;
    }
    // A render cut short may still be ok for the engine, but its samples are incomplete.
    result.Ok = !result.Cancelled;
    for (std::size_t d = 0; d < result.Render.dumps.size(); ++d)
        for (int k = 0; k < kCellCount; ++k)
            if (result.Cells[k].IsOccupied() &&
                result.Cells[k].DescriptionIndex == result.Render.dumps[d].module)
                result.DumpOfCell[k] = int(d);
    result.ProbeLevels.resize(request.Probes.size());
    for (std::size_t p = 0; p < request.Probes.size(); ++p)
        if (probeSlot[p] >= 0)
            result.ProbeLevels[p] = std::move(result.Render.probes[probeSlot[p]]);
    return result;
}

}  // namespace corvane

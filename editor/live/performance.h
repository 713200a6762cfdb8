// A performance rendered exactly: every note the patch transposed to its key, rendered by the
// engine from its first sample, and mixed by the mixing rule at the sample the note fell on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/model/midi_file.h"
#include "editor/model/patch.h"

namespace corvane::live {

// Past the last event the notes still held are let go, and their fades end the performance.
struct PerformanceResult {
    bool Ok = false;
    std::string Problem;
    // One per File dump in module order, all of one length.
    std::vector<std::vector<std::int16_t>> Dumps;
    std::vector<int> DumpCells;  // the cell of each of Dumps
};

// The longest performance rendered: an hour.
inline constexpr std::int64_t kMaxPerformanceSamples = std::int64_t(3600) * 44100;

PerformanceResult RenderPerformance(const Patch& cells, const MidiPerformance& performance);

}  // namespace corvane::live

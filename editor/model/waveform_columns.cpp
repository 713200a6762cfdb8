// A signal reduced to one minimum and maximum per pixel column.
#include "editor/model/waveform_columns.h"

#include <algorithm>
#include <limits>

namespace corvane {

// Turns a stretch of signal into the lowest and highest value under each pixel column, from the
// samples themselves or from an outline of blocks already reduced. Both overloads cut the stretch
// at the same positions, so the two sources line up at equal arguments. Two further scans give the
// peak and the number of full-scale samples. No state is kept between calls.
std::vector<WaveColumn> ReduceColumns(std::span<const std::int16_t> samples, std::int64_t first,
                                      std::int64_t count, int columnCount) {
    std::vector<WaveColumn> columns(std::max(columnCount, 0));
    if (columnCount <= 0 || count <= 0) return columns;
    const auto size = static_cast<std::int64_t>(samples.size());
    for (int c = 0; c < columnCount; ++c) {
        // Ten samples from 0 in 4 columns start at 0, 2, 5 and 7. The product is 64-bit, so long
        // signals do not overflow it.
        std::int64_t begin = first + c * count / columnCount;
        std::int64_t end = first + (c + 1) * count / columnCount;
        // Zoomed in past one sample a column: the sample under the column.
        if (end == begin) end = begin + 1;
        // Clamped only after the split, so a stretch that begins before sample 0 keeps its scale
        // and its outer columns stay {0, 0}.
        begin = std::clamp<std::int64_t>(begin, 0, size);
        end = std::clamp<std::int64_t>(end, 0, size);
        if (begin >= end) continue;
        // Two plain reductions vectorise; one loop keeping both does not.
        const std::int16_t* p = samples.data() + begin;
        const std::int64_t n = end - begin;
        // Each starts at the opposite extreme, so the first sample replaces both; n is at least 1
        // here.
        std::int16_t lo = std::numeric_limits<std::int16_t>::max();
        std::int16_t hi = std::numeric_limits<std::int16_t>::min();
        for (std::int64_t i = 0; i < n; ++i) lo = std::min(lo, p[i]);
        for (std::int64_t i = 0; i < n; ++i) hi = std::max(hi, p[i]);
        columns[c] = {lo, hi};
    }
    return columns;
}

std::vector<WaveColumn> ReduceColumns(const WaveOutline& outline, std::int64_t first,
                                      std::int64_t count, int columnCount) {
    std::vector<WaveColumn> columns(std::max(columnCount, 0));
    if (columnCount <= 0 || count <= 0 || outline.SamplesPerBlock <= 0) return columns;
    const auto blocks = static_cast<std::int64_t>(outline.Blocks.size());
    const std::int64_t per = outline.SamplesPerBlock;
    for (int c = 0; c < columnCount; ++c) {
        std::int64_t begin = first + c * count / columnCount;
        std::int64_t end = first + (c + 1) * count / columnCount;
        // Keeps a column from being empty when zoomed in: 2 samples in 4 columns give 0, 0, 1, 1.
        if (end == begin) end = begin + 1;
        begin = std::clamp<std::int64_t>(begin, 0, outline.SampleCount);
        end = std::clamp<std::int64_t>(end, 0, outline.SampleCount);
        if (begin >= end) continue;
        const std::int64_t firstBlock = begin / per;
        // Rounded up, where firstBlock is rounded down, to take in partly covered blocks: with 256
        // a block, samples 300 up to 600 read blocks 1 and 2. The limit guards against an outline
        // with fewer blocks than SampleCount implies.
        const std::int64_t endBlock = std::min(blocks, (end + per - 1) / per);
        if (firstBlock >= endBlock) continue;
        WaveColumn column = outline.Blocks[firstBlock];
        for (std::int64_t b = firstBlock + 1; b < endBlock; ++b) {
            column.Min = std::min(column.Min, outline.Blocks[b].Min);
            column.Max = std::max(column.Max, outline.Blocks[b].Max);
        }
        columns[c] = column;
    }
    return columns;
}

int PeakMagnitude(std::span<const std::int16_t> samples) {
    int peak = 0;
    // Widened to int before the sign change, as 32768 does not fit in 16 bits.
    for (std::int16_t s : samples) peak = std::max(peak, s < 0 ? -int(s) : int(s));
    return peak;
}

std::int64_t FullScaleSamples(std::span<const std::int16_t> samples) {
    return std::count_if(samples.begin(), samples.end(), [](std::int16_t s) {
        return s == std::numeric_limits<std::int16_t>::max() ||
               s <= -std::numeric_limits<std::int16_t>::max();
    });
}

}  // namespace corvane

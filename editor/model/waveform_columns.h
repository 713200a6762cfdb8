// A signal reduced to one minimum and maximum per pixel column, for drawing long waveforms.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvane {

struct WaveColumn {
    std::int16_t Min = 0;
    std::int16_t Max = 0;
    bool operator==(const WaveColumn&) const = default;
};

// The stretch [first, first + count) of samples split into columnCount columns; column c holds
// the samples from first + c * count / columnCount up to the next column's first (integer
// division, so every sample falls in exactly one column and none is counted twice). When there
// are fewer samples than columns, a column holds the one sample under it. Parts of the stretch
// outside samples are left out; a column with no sample at all is {0, 0}.
std::vector<WaveColumn> ReduceColumns(std::span<const std::int16_t> samples, std::int64_t first,
                                      std::int64_t count, int columnCount);

// A signal too long to keep, kept as one minimum and maximum per block of SamplesPerBlock
// samples (the last block may be shorter): enough to draw it at any width down to a block a
// column.
struct WaveOutline {
    std::int64_t SampleCount = 0;
    std::int64_t SamplesPerBlock = 1;
    std::vector<WaveColumn> Blocks;
};

// As ReduceColumns over the samples the outline stands for: a column holds every block that
// one of its samples falls in, so the picture never misses a peak; zoomed in past a block a
// column, the block under the column.
std::vector<WaveColumn> ReduceColumns(const WaveOutline& outline, std::int64_t first,
                                      std::int64_t count, int columnCount);

// The largest magnitude among the samples (32768 for a −32768).
int PeakMagnitude(std::span<const std::int16_t> samples);

// Samples at full scale: ±32767, where the engine writes its full scale and where its limiting
// leaves a louder signal, or −32768, the other limit of 16 bits. A level can also just reach
// full scale, so these are not all limited.
std::int64_t FullScaleSamples(std::span<const std::int16_t> samples);

}  // namespace corvane

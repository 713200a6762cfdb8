// Block-wise evaluation of the sample loop: the same ticks in the same dependency order, a
// stretch of samples at a time for each group of modules that feed one another (the groups and
// the buffers are the block plan's). The result is identical, bit for bit, and the tests compare
// it with a plain reference render on random patches.
#pragma once

#include <cstdint>

namespace corvane {

struct SignalBus;

// Runs samples first … last − 1 block-wise, falling back to single samples only where a
// File dump's buffer is about to be written out, so that a write failure happens on the very
// sample it would have happened on anyway: false then, as RunSampleLoop.
bool RunBlocks(SignalBus& bus, std::int32_t first, std::int32_t last);

}  // namespace corvane

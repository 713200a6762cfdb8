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

// Whether the blocks keep their rows of levels: not where every group is a steady table
// oscillator that only the File dump after it reads, whose blocks then run without rows and as
// long as the files have room for, only the last levels kept in the output table.
bool BlocksKeepRows(const SignalBus& bus);

}  // namespace corvane

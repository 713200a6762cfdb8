// Filters in series run side by side on vectors: a wavefront over the block.
#pragma once

namespace corvane {

struct SignalBus;

// The most filters one wavefront takes: their states fill the vector registers.
inline constexpr int WavefrontMostFilters = 8;

// Filters `members` (2 … WavefrontMostFilters of them), each after the first hearing the one
// before it as its audio, their cut-offs and resonances holding still over the block, for n
// samples: the same outputs and states as each one's ticks in turn.
void RunFiltersAsWavefront(SignalBus& bus, const int* members, int length, int n);

// The vector units the wavefront has code for. It runs on the best one the processor has;
// every one gives the same outputs, bit for bit.
enum class VectorUnit { Baseline, Avx2, Avx512 };
bool VectorUnitAvailable(VectorUnit unit);
VectorUnit BestVectorUnit();

// For tests that run each unit's code: the unit wavefronts run on from now on, one that
// VectorUnitAvailable says the processor has.
void UseVectorUnitForWavefronts(VectorUnit unit);

}  // namespace corvane

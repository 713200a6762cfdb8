// Filters in series run side by side on vectors: a wavefront over the block.
#pragma once

namespace corvane {

struct SignalBus;

// The most filters one wavefront takes: their states fill the vector registers.
inline constexpr int WavefrontMostFilters = 8;

// How many filters a wavefront takes on the vector unit in use: 8 with AVX-512, 4 with AVX2
// (whose 16 registers hold no more), and 0 on a processor with neither, where filters in series
// do better on their own registers than on vectors of two.
int WavefrontWidth();

// Filters `members` (2 … WavefrontWidth() of them), each after the first hearing the one
// before it as its audio, their cut-offs and resonances holding still over the block, for n
// samples: the same outputs and states as each one's ticks in turn.
void RunFiltersAsWavefront(SignalBus& bus, const int* members, int length, int n);

// The vector units the engine tells apart here. It runs on the best one the processor has;
// every one gives the same outputs, bit for bit.
enum class VectorUnit { Baseline, Avx2, Avx512 };
bool VectorUnitAvailable(VectorUnit unit);
VectorUnit BestVectorUnit();

// For tests that run each unit's code: the unit filters in series run on from now on, one that
// VectorUnitAvailable says the processor has.
void UseVectorUnitForWavefronts(VectorUnit unit);

}  // namespace corvane

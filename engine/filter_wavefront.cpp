// Filters in series run side by side on vectors: a wavefront over the block.
//
// Filter s ticks sample j − s in round j, on the level filter s − 1 made of sample j − s the
// round before, so the ticks of one round depend on nothing of that round and run as one, each
// filter in a lane of the same vectors (the compiler's vector extensions pick the instructions,
// for AVX2 and for AVX-512; a processor with neither runs filters in series the scalar way). Each
// filter's tick does the arithmetic FilterTickOn does, in the order of FilterEstimateLateWeights,
// with the same exactness check, so every output and every state is the one its ticks in turn would
// leave.
#include "filter_wavefront.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "block_io.h"
#include "lowpass_filter.h"
#include "path_counts.h"
#include "signal_bus.h"

namespace corvane {
namespace {
// The same code for each vector unit: the compiler makes each one's instructions of it.
#if defined(__x86_64__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define CORVANE_WAVEFRONT_AVX2
namespace avx2 {
#include "filter_wavefront_kernel.h"
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif
// The widening intrinsics start from the compiler's own undefined vector, which its flow
// analysis then takes for a value used uninitialised.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define CORVANE_WAVEFRONT_AVX512
namespace avx512 {
#include "filter_wavefront_kernel.h"
}  // namespace avx512
#pragma GCC diagnostic pop
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#undef CORVANE_WAVEFRONT_AVX2
#undef CORVANE_WAVEFRONT_AVX512
#endif

using WavefrontRunner = void (*)(SignalBus&, const int*, int);

#if defined(__x86_64__)
// By unit and number of filters: AVX2's wavefronts take up to 4 (see WavefrontWidth).
constexpr WavefrontRunner Runners[][WavefrontMostFilters + 1] = {
    {},
    {nullptr, nullptr, avx2::RunWavefront<2>, avx2::RunWavefront<3>, avx2::RunWavefront<4>},
    {nullptr, nullptr, avx512::RunWavefront<2>, avx512::RunWavefront<3>, avx512::RunWavefront<4>,
     avx512::RunWavefront<5>, avx512::RunWavefront<6>, avx512::RunWavefront<7>,
     avx512::RunWavefront<8>},
};
#endif

// Chosen while the program starts, before any thread renders.
VectorUnit WavefrontUnit = BestVectorUnit();

}  // namespace

bool VectorUnitAvailable(VectorUnit unit) {
#if defined(__x86_64__)
    __builtin_cpu_init();  // may run before the library's own initialisation
    switch (unit) {
        case VectorUnit::Baseline:
            return true;
        case VectorUnit::Avx2:
            return __builtin_cpu_supports("avx2");
        case VectorUnit::Avx512:
            return __builtin_cpu_supports("avx512f");
    }
    return false;
#else
    return unit == VectorUnit::Baseline;
#endif
}

VectorUnit BestVectorUnit() {
    if (VectorUnitAvailable(VectorUnit::Avx512)) return VectorUnit::Avx512;
    if (VectorUnitAvailable(VectorUnit::Avx2)) return VectorUnit::Avx2;
    return VectorUnit::Baseline;
}

void UseVectorUnitForWavefronts(VectorUnit unit) {
    WavefrontUnit = unit;
}

int WavefrontWidth() {
    switch (WavefrontUnit) {
        case VectorUnit::Avx512:
            return 8;
        case VectorUnit::Avx2:
            return 4;
        case VectorUnit::Baseline:
            break;
    }
    return 0;
}

void RunFiltersAsWavefront(SignalBus& bus, const int* members, int length, int n) {
#if defined(__x86_64__)
    Runners[static_cast<int>(WavefrontUnit)][length](bus, members, n);
#else
    (void)bus, (void)members, (void)length, (void)n;  // WavefrontWidth() is 0: never called
#endif
}

}  // namespace corvane

// Signal levels, their limits, and the context a module's tick works through.
#pragma once

#include <cstdint>

namespace corvane {

// Audio spans −12000 … +12000; control signals 0 … 12000; a trigger is high only at exactly 12000.
using SignalLevel = std::int16_t;

inline constexpr SignalLevel FullScale = 12000;
inline constexpr int InputsPerModule = 5;

constexpr SignalLevel ClampSignal(std::int32_t value) {
    if (value < -FullScale) return -FullScale;
    if (value > FullScale) return FullScale;
    return static_cast<SignalLevel>(value);
}

constexpr SignalLevel ClampControl(std::int32_t value) {
    if (value < 0) return 0;
    if (value > FullScale) return FullScale;
    return static_cast<SignalLevel>(value);
}

// A 16-bit sample as the two bytes a sample file holds, low byte first.
struct SampleBytes {
    unsigned char low, high;
};

// What one module's tick can reach: its private state, its five input references and
// its two output slots. Built once per module before the loop and handed to its tick.
struct CurrentModule {
    void* CurrentState;
    const SignalLevel* const* CurrentInputs;
    SignalLevel* CurrentMainOutput;
    SignalLevel* CurrentSyncOutput;
};

// A tick's reads and writes through a module's context. The ticks are written against this
// small interface so that the block-wise loop can run the very same code on its buffers.
struct ContextIo {
    const CurrentModule& module;
    SignalLevel In(int k) const { return *module.CurrentInputs[k]; }
    void SetMain(SignalLevel v) const { *module.CurrentMainOutput = v; }
    void SetSync(SignalLevel v) const { *module.CurrentSyncOutput = v; }
};

}  // namespace corvane

// Rendering a description into memory, for previews: the engine's reader and sample loop, with
// File dumps that collect their samples instead of writing files, and probes on module outputs.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "signal_level.h"

namespace corvane {

// One output to record every sample: a module (0 … 9) and its main (0) or sync (1) output.
struct Probe {
    int module = 0;
    int output = 0;
};

struct MemoryRenderOptions {
    // Render at most this many samples (−1: the description's sample count).
    std::int32_t sampleLimit = -1;
    std::vector<Probe> probes;
    // Checked every stretch of samples: set it from another thread to stop the render early.
    const std::atomic<bool>* cancel = nullptr;
    // Samples each File dump's buffer holds (−1: every sample to render). Less makes the render
    // fail when a buffer is full, as a full disk fails a file: for tests of what a render that
    // fails returns.
    std::int32_t dumpRoom = -1;
    // Count, for each File dump, the samples that reached it limited to full scale.
    bool countLimited = false;
};

// What a render gives back, whatever befalls it: a render never ends the process.
struct MemoryRender {
    bool ok = false;
    // When not ok: what the program would print behind "Invalid description: ", or why the
    // samples could not be collected.
    std::string error;
    bool cancelled = false;
    std::int32_t sampleCount = 0;  // the description's
    std::int32_t rendered = 0;     // samples computed
    struct Dump {
        int module = 0;
        std::int16_t format = 0;  // 0 WAV, anything else raw
        std::string path;         // as the description names it; nothing is written there
        // The 16-bit samples exactly as the file would hold them (the WAV header left out).
        std::vector<std::int16_t> samples;
        // With countLimited: the samples whose level the module feeding the dump had to limit
        // to ±12000 (±32767 in the file). Only a low-pass filter limits its output; a level
        // that is exactly full scale, as a pulse wave's, is not counted.
        std::int64_t limited = 0;
    };
    std::vector<Dump> dumps;                       // one per File dump, in module order
    std::vector<std::vector<SignalLevel>> probes;  // one per probe asked for, a level a sample
};

// Renders the description's text. Any number of renders may run at once on separate threads.
MemoryRender RenderToMemory(std::string_view description, const MemoryRenderOptions& options = {});

}  // namespace corvane

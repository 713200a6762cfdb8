// Test helper: the sample loop written plainly from the module definitions, for the engine's
// fast paths to be compared with.
//
// Every module ticks every sample in module order and reads its inputs from one table of
// outputs; nothing is worked out ahead (no steady oscillators, no tables of filter weights or
// coefficients, no sample-byte table), and the filter runs its extended-precision formula on
// every sample. It shares the engine's description reader and its wave and pitch tables, which
// define the sound rather than speed it up, and nothing of the engine's ticks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "description_reader.h"
#include "signal_level.h"

namespace corvane::testing {

class ReferenceRender {
  public:
    // Reads the description; false (with error()) on malformed text. No file is opened: each
    // File dump's bytes are kept in memory.
    bool Load(std::string_view description);

    // One sample: every module's tick, in module order.
    void RunSample();

    SignalLevel Output(int module, int slot) const { return outputs_[module][slot]; }
    // What a File dump has written so far, header included; empty for other modules.
    const std::string& FileBytes(int module) const { return modules_[module].bytes; }
    int ModuleCount() const { return header_.ModuleCount; }
    const std::string& error() const { return error_; }

  private:
    struct Module {
        std::int16_t type = 0;
        // Oscillator.
        std::int16_t waveform = 0;
        bool bipolar = false;
        std::int32_t phase = 0;
        bool first = true;
        // Low-pass filter.
        float x0 = 0, x1 = 0, x2 = 0, y0 = 0, y1 = 0, y2 = 0;
        // Envelope.
        std::int16_t count = 0;
        std::int16_t level[9] = {};
        std::int32_t duration[9] = {};
        std::int32_t rate[9] = {};
        std::int16_t step = 1;
        std::int32_t counter = 0;
        std::int32_t progress = 0;
        // File dump.
        std::string bytes;
    };

    SignalLevel In(int module, int k) const;
    void TickOscillator(int i);
    void TickFilter(int i);
    void TickEnvelope(int i);
    void TickFileDump(int i);

    RunHeader header_;
    ConnectionSpecs connections_;
    Module modules_[MaxModules];
    SignalLevel outputs_[MaxModules][2] = {};
    std::string error_;
};

}  // namespace corvane::testing

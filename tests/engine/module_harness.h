// Test helper: one module on its own, with inputs the test sets sample by sample, ticked the
// way the sample-by-sample loop ticks it.
#pragma once

#include <vector>

#include "signal_bus.h"
#include "wave_tables.h"

namespace corvane::testing {

struct ModuleHarness {
    ModuleStateRecord state{};
    SignalLevel inputs[InputsPerModule] = {};
    SignalLevel main = 0;
    SignalLevel sync = 0;
    TickKind kind;

    explicit ModuleHarness(TickKind moduleKind) : kind(moduleKind) { BuildWaveTables(); }

    // The references are made afresh on every tick, so a harness may be copied.
    void Tick() {
        const SignalLevel* refs[InputsPerModule] = {&inputs[0], &inputs[1], &inputs[2], &inputs[3],
                                                    &inputs[4]};
        TickByKind(kind, CurrentModule{&state, refs, &main, &sync});
    }

    // Main (or sync) output of each of `count` ticks.
    std::vector<SignalLevel> Run(int count, bool syncOutput = false) {
        std::vector<SignalLevel> out;
        for (int i = 0; i < count; ++i) {
            Tick();
            out.push_back(syncOutput ? sync : main);
        }
        return out;
    }
};

}  // namespace corvane::testing

// Where a render's sound starts repeating for good: the first sample from which the engine's
// whole state comes round again, found by running the engine's own sample loop and comparing
// its state sample by sample, so a loop is exact by construction and never guessed from pitch.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

struct StateLoop {
    bool ok = false;
    std::string error;  // when not ok: what the program would print behind "Invalid description: "
    bool cancelled = false;
    // Whether the state after start samples equals the state after start + length samples, for
    // the smallest such start + length within the samples looked at. Then every sample from
    // start on equals the one length samples later, for as long as the render would run.
    bool found = false;
    std::int32_t start = 0;
    std::int32_t length = 0;
    std::int32_t examined = 0;  // samples run
};

// Looks for the loop of the description within its first sampleLimit samples (−1: all of them).
// Only what reaches the File dump of module outputModule counts: the states and outputs of the
// modules it reads from, directly or through others (−1: every module). cancel may be nullptr.
StateLoop FindStateLoop(std::string_view description, std::int32_t sampleLimit, int outputModule,
                        const std::atomic<bool>* cancel = nullptr);

}  // namespace corvane

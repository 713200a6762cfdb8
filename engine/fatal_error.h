// The one routine through which every fatal condition of a run ends the process.
#pragma once

#include <cstdint>

namespace corvane {

enum class FatalCode : std::int16_t {
    SampleFileNotOpened = 2,
    InvalidDescription = 3,
    SampleNotWritten = 4,
};

// Prints "FAILED" on the current phase line and the code's message (detail, when given,
// follows "Invalid description: "), removes the description file, flushes and closes the
// sample files, plays the failure tune, waits for RETURN and exits with the code.
[[noreturn]] void FatalError(std::int16_t code, const char* detail = nullptr);
[[noreturn]] inline void FatalError(FatalCode code, const char* detail = nullptr) {
    FatalError(static_cast<std::int16_t>(code), detail);
}

}  // namespace corvane

// One rendering run: the phases, their console lines, the tunes and the exit status.
#pragma once

namespace corvane {

inline constexpr const char* DescriptionFileName = "~cvn0001.tmp";

// Runs the whole sequence in the current directory and returns the exit status
// (fatal errors end the process themselves).
int RunEngine();

}  // namespace corvane

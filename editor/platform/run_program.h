// Starting a program from the current directory without waiting for it.
#pragma once

#include <string>

class QWidget;

namespace corvane {

class PlatformServices;

inline constexpr const char* kProgramNotFoundMessage = "Cannot locate selected program";

enum class RunResult { Started, NotFound, Failed };

// Starts program (a name in the current directory) directly with arguments as its one
// argument, never through a shell, in the current directory, and does not wait. A program
// that is not there shows "Cannot locate selected program" and gives NotFound; one that is
// there but cannot be started gives Failed, for the caller to report.
RunResult RunProgram(PlatformServices& services, QWidget* parent, const std::string& program,
                     const std::string& arguments);

}  // namespace corvane

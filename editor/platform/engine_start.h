// Starting and stopping the engine (or its launcher): the one way the editor runs it.
#pragma once

#include <QProcess>
#include <string>

#include "editor/model/description_writer.h"

namespace corvane {

// What Generate says when the installation folder holds no engine.
inline constexpr const char* kProgramNotFoundMessage = "Cannot locate selected program";

// Sets process up to run program (an absolute path, never looked up on the search path and
// never run through a shell) in folder, with kDescriptionArgument as its one argument, and
// starts it from the editor's main thread, which lives as long as the editor. /dev/null stands
// in for each standard descriptor the editor lacks. The child is tied to the editor: it gets
// SIGTERM when the editor ends, however it ends (SIGKILL and crashes included), and ends at once
// when the editor was gone before that was arranged. The caller follows the run through
// process's signals.
void StartEngineProcess(QProcess& process, const std::string& program, const std::string& folder,
                        QIODevice::OpenMode mode = QIODevice::ReadWrite);

// Stops every engine (and launcher) started and still running, as SIGTERM does (the engine
// writes out what it has), and waits for each to end, a few seconds at most: for an editor
// that must quit now.
void StopAllEngineProcesses();

// Asks a running engine to stop as Ctrl-C would (SIGINT): it writes out what it has rendered,
// with true headers, and ends.
void StopEngineProcess(QProcess& process);

}  // namespace corvane

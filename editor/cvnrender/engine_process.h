// Starting the engine in the temporary folder, waiting for it, and saying why it did not start.
#pragma once

#include <string>

namespace corvane::render {

struct EngineRun {
    bool Started = false;
    int Status = 0;       // its exit status, or 128 + the signal that ended it
    std::string Failure;  // why it did not start; empty when a caught signal kept it from starting
};

// Runs engine (an absolute path: the child changes into folder before it starts it) with the
// description's name as its argument and standard input at end of input, never through a shell,
// and waits for it. Meanwhile SIGQUIT is ignored (typed at the terminal, it reaches the engine
// as well, and this program must live on to clear up), and a caught SIGINT, SIGTERM or SIGHUP is
// sent on to the engine. Not started at all when such a signal has already been caught. The
// engine gets SIGTERM when this program ends before it, however it ends.
// Without tunes the engine gets CORVANE_SPEAKER=off in its environment, so that a render from
// the command line, often one of many, plays nothing on the speaker; with tunes the caller's
// environment is passed on as it is.
EngineRun RunEngine(const std::string& engine, const std::string& folder, bool tunes);

}  // namespace corvane::render

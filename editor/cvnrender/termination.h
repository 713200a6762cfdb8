// SIGINT, SIGTERM and SIGHUP while a render is set up or running: noted, passed on to the
// engine, and answered by clearing up and ending with 128 + the signal.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace corvane::render {

// From now on SIGINT, SIGTERM and SIGHUP are noted instead of ending the program at once, so that
// the temporary folder is always removed. A signal that was ignored when the program started (as
// under nohup) stays ignored, for the engine too.
void CatchTermination();

// The termination signal caught so far, or 0.
int CaughtTermination();

// The signals CatchTermination notes, for blocking them while the engine starts and ends.
sigset_t TerminationSignals();

// While pid > 0, a signal caught is sent on to that process as well. Call it with the signals
// blocked, so that no signal goes to a process that was never started or already reaped.
void ForwardTerminationTo(pid_t pid);

// From now on a write to a pipe without a reader fails with EPIPE instead of ending the
// program, so that it is reported as the write failure it is.
void IgnoreBrokenPipe();

// In a forked child before exec: the dispositions the program started with (SIGPIPE's too). Only
// calls that are safe between fork and exec.
void RestoreTerminationInChild();

}  // namespace corvane::render

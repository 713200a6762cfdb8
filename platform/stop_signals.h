// The stop signals (SIGINT, SIGTERM, SIGHUP): noted, never restarting what they interrupt, so
// that every wait of the program can end as soon as one arrives.
#pragma once

namespace corvane::platform {

// Installs the handlers. Only the first stop signal counts; later ones change nothing.
void CatchStopSignals();
// Ignores the signals a file-size limit and a closed pipe send, so that the first ends as a
// write error and the second does not end the program.
void IgnoreFileSizeAndPipeSignals();
// The first stop signal that arrived, or 0.
int StopSignal();
inline bool StopRequested() {
    return StopSignal() != 0;
}

// Writes count bytes to fd, going on after partial writes. Once a stop has been asked for,
// it waits no longer than a short while for room, so that a console or pipe nobody reads
// cannot hold the stop; before that, a stop that interrupts the write ends it. The result
// says how far it got.
enum class WriteResult { Done, Failed, Stopped };
WriteResult WriteAll(int fd, const void* bytes, unsigned long count, unsigned long* written);

}  // namespace corvane::platform

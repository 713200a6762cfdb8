// SIGINT, SIGTERM and SIGHUP while a render is set up or running: noted, passed on to the
// engine, and answered by clearing up and ending with 128 + the signal.
#include "editor/cvnrender/termination.h"

#include <cerrno>
#include <iterator>

namespace corvane::render {
namespace {

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kSignalCount = std::size(kTerminationSignals);

volatile sig_atomic_t caughtSignal = 0;
volatile sig_atomic_t forwardPid = 0;
struct sigaction originalActions[kSignalCount];
bool caught[kSignalCount] = {};
struct sigaction originalBrokenPipe;
bool brokenPipeIgnored = false;

void OnTermination(int signal) {
    const int savedErrno = errno;
    caughtSignal = signal;
    const pid_t pid = forwardPid;
    if (pid > 0) kill(pid, signal);
    errno = savedErrno;
}

}  // namespace

sigset_t TerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kTerminationSignals) sigaddset(&set, signal);
    return set;
}

void CatchTermination() {
    struct sigaction action {};
    action.sa_handler = OnTermination;
    // One handler at a time: the second signal waits until the first has been noted.
    action.sa_mask = TerminationSignals();
    for (std::size_t n = 0; n < kSignalCount; ++n) {
        if (caught[n]) continue;
        if (sigaction(kTerminationSignals[n], nullptr, &originalActions[n]) != 0) continue;
        // An ignored SIGHUP is nohup's request, kept. A script's background job starts with
        // SIGINT ignored, yet a SIGINT sent to it asks it to stop, and its engine answers
        // SIGINT whatever it inherits: cvnrender answers it too, so that both end as one.
        if (originalActions[n].sa_handler == SIG_IGN && kTerminationSignals[n] != SIGINT) continue;
        caught[n] = sigaction(kTerminationSignals[n], &action, nullptr) == 0;
    }
}

int CaughtTermination() {
    return caughtSignal;
}

void ForwardTerminationTo(pid_t pid) {
    forwardPid = pid;
}

void IgnoreBrokenPipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    brokenPipeIgnored = sigaction(SIGPIPE, &ignore, &originalBrokenPipe) == 0;
}

void RestoreTerminationInChild() {
    for (std::size_t n = 0; n < kSignalCount; ++n)
        if (caught[n]) sigaction(kTerminationSignals[n], &originalActions[n], nullptr);
    if (brokenPipeIgnored) sigaction(SIGPIPE, &originalBrokenPipe, nullptr);
}

}  // namespace corvane::render

// Stop-signal handlers, and writes that a stop can end.
#include "stop_signals.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <initializer_list>

namespace corvane::platform {

namespace {

volatile std::sig_atomic_t FirstStop = 0;

extern "C" void IgnoreAlarm(int) {}

extern "C" void NoteStopSignal(int signalNumber) {
    if (FirstStop != 0) return;
    FirstStop = signalNumber;
    // A signal that lands between a check of the flag and a call that then waits would go
    // unseen; the alarm interrupts such a call a moment later, and its caller sees the flag.
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = IgnoreAlarm;
    sigaction(SIGALRM, &action, nullptr);
    alarm(1);
}

// How long, after a stop, output may wait for a console or pipe to take it.
constexpr std::chrono::milliseconds StopOutputAllowance{500};

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    // Each stop signal waits while the handler runs for another: otherwise a second one would
    // interrupt the handler of the first and be noted as if it had come first.
    sigemptyset(&action.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, s);
    // No SA_RESTART: a read or write that waits must return when a stop arrives.
    action.sa_flags = 0;
    action.sa_handler = NoteStopSignal;
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        // A hangup ignored from the start is nohup's request that the render outlive the
        // session: the signal stays ignored.
        struct sigaction inherited {};
        if (s == SIGHUP && sigaction(s, nullptr, &inherited) == 0 &&
            inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(s, &action, nullptr);
    }
}

void IgnoreFileSizeAndPipeSignals() {
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
}

int StopSignal() {
    return FirstStop;
}

WriteResult WriteAll(int fd, const void* bytes, unsigned long count, unsigned long* written) {
    const char* at = static_cast<const char*>(bytes);
    unsigned long done = 0;
    WriteResult result = WriteResult::Done;
    static std::chrono::steady_clock::time_point deadline{};
    while (done < count) {
        std::size_t piece = count - done;
        if (StopRequested()) {
            // Only as much as fits without waiting, and a wait for room only until a short
            // while after the stop: a pipe or terminal that reports room takes this much at
            // once, and a file always has room.
            pollfd ready{fd, POLLOUT, 0};
            int polled = poll(&ready, 1, 0);
            if (polled == 0) {
                const auto now = std::chrono::steady_clock::now();
                if (deadline == std::chrono::steady_clock::time_point{})
                    deadline = now + StopOutputAllowance;
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
                polled = left > 0 ? poll(&ready, 1, static_cast<int>(left)) : 0;
            }
            if (polled < 0 && errno == EINTR) continue;
            if (polled <= 0 || (ready.revents & POLLOUT) == 0) {
                result = WriteResult::Stopped;
                break;
            }
            piece = std::min<std::size_t>(piece, 256);
        }
        const ssize_t n = write(fd, at + done, piece);
        if (n < 0 && errno == EINTR) continue;  // the flag, now set, makes the next turn bounded
        if (n <= 0) {
            result = WriteResult::Failed;
            break;
        }
        done += static_cast<unsigned long>(n);
    }
    if (written != nullptr) *written = done;
    return result;
}

}  // namespace corvane::platform

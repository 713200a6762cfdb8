// SIGTERM and SIGHUP handed to the event loop through a pipe.
#include "editor/platform/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <iterator>
#include <utility>

namespace corvane {
namespace {

// The handler writes the signal's number as one byte into a pipe, and a notifier on the read end
// turns it into Received inside the event loop. Pipe and notifier exist before a handler is
// installed, so an early signal has somewhere to go; the destructor puts the old actions back
// before it closes the pipe. This state is file-wide because a handler is given no object.
constexpr int kStopSignals[] = {SIGTERM, SIGHUP};

int pipeEnds[2] = {-1, -1};
struct sigaction original[std::size(kStopSignals)];
bool caught[std::size(kStopSignals)] = {};

// A signal handler may only make async-signal-safe calls: one byte into the pipe.
void OnStop(int signal) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    static_cast<void>(::write(pipeEnds[1], &byte, 1));
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    // Without a pipe nothing is caught and the signals keep their old effect. O_NONBLOCK makes a
    // write to a full pipe fail instead of hanging the handler.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        const ssize_t got = ::read(pipeEnds[0], &byte, 1);
        // The byte is read even after the first signal, or the notifier would keep firing for it.
        if (got != 1 || received_) return;
        received_ = true;
        emit Received(byte);
    });
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t n = 0; n < std::size(kStopSignals); ++n) {
        if (::sigaction(kStopSignals[n], nullptr, &original[n]) != 0 ||
            original[n].sa_handler == SIG_IGN)
            continue;
        caught[n] = ::sigaction(kStopSignals[n], &action, nullptr) == 0;
    }
}

StopSignals::~StopSignals() {
    for (std::size_t n = 0; n < std::size(kStopSignals); ++n)
        if (std::exchange(caught[n], false)) ::sigaction(kStopSignals[n], &original[n], nullptr);
    delete notifier_;
    for (int& end : pipeEnds) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

}  // namespace corvane

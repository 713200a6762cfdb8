// The engine's console when cvnrender runs on a terminal: a pseudo-terminal of its own, relayed.
#include "editor/cvnrender/engine_console.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "editor/cvnrender/prompt_filter.h"

namespace corvane::render {
namespace {

bool WriteAll(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

EngineConsole OpenEngineConsole() {
    EngineConsole console;
    termios settings{};
    if (!isatty(STDOUT_FILENO) || tcgetattr(STDOUT_FILENO, &settings) != 0) return console;
    // The engine's bytes pass unchanged; cvnrender's own terminal turns line ends into what it
    // shows, once.
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    winsize size{};
    const bool sized = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
    if (openpty(&console.Master, &console.Slave, nullptr, &settings, sized ? &size : nullptr) !=
        0) {
        // Without one the engine writes to the terminal itself: the same render, with the
        // prompt shown.
        console = EngineConsole{};
        return console;
    }
    fcntl(console.Master, F_SETFD, FD_CLOEXEC);
    fcntl(console.Slave, F_SETFD, FD_CLOEXEC);
    return console;
}

void RelayEngineConsole(int master) {
    PromptFilter filter;
    bool writing = true;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // End of file, or EIO once the engine's end has closed.
        if (got <= 0) break;
        const std::string shown =
            filter.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        if (writing) writing = WriteAll(shown);
    }
    if (writing) WriteAll(filter.Finish());
    close(master);
}

}  // namespace corvane::render

// cvnrender's standard descriptors and its writes to standard output.
#include "standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace corvane::render {

bool OpenStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lower descriptors are open by now, so open() hands out this very number.
        int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened < 0) return false;
        if (opened != fd) {
            if (dup2(opened, fd) < 0) return false;
            close(opened);
        }
    }
    return true;
}

bool PrintOut(std::string_view text) {
    while (!text.empty()) {
        ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const char* why = written < 0 ? std::strerror(errno) : "nothing was written";
            std::cerr << "cvnrender: cannot write to standard output: " << why << "\n";
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace corvane::render

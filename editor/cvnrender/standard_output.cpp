// cvnrender's writes to standard output.
#include "editor/cvnrender/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace corvane::render {

// Sends the text with write() itself, going round until all of it is out, since one call may take
// only part.
bool PrintOut(std::string_view text) {
    while (!text.empty()) {
        ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        // A call interrupted this way wrote nothing, so the same bytes are tried again.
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

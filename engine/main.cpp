// cvnvse: renders the description in the current directory. Only --help and --version are
// options; every other argument is ignored, as callers that pass the description's name expect.
#include <cstdio>
#include <cstring>

#include "run.h"
#include "standard_streams.h"

namespace {

constexpr const char* kUsage =
    "Usage: cvnvse [--help | --version]\n"
    "Renders the Corvane description file ~cvn0001.tmp in the current directory into the\n"
    "sample files it names, deletes the description once read, shows the progress, plays a\n"
    "short tune and waits for RETURN. Other arguments are ignored.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Environment:\n"
    "  CORVANE_SPEAKER=off  play no tunes\n"
    "\n"
    "Exit status:\n"
    "  0        finished, or no description file found\n"
    "  1        a standard descriptor was closed and could not be reopened, or this text\n"
    "           could not be written\n"
    "  2        a sample file could not be opened\n"
    "  3        the description is invalid\n"
    "  4        a sample could not be written\n"
    "  128+N    stopped by signal N (129 SIGHUP, 130 SIGINT, 143 SIGTERM), with what was\n"
    "           rendered kept\n";

// The first --help or --version among the arguments, or null when there is none.
const char* InformationAsked(int argc, char** argv) {
    for (int n = 1; n < argc; ++n)
        if (std::strcmp(argv[n], "--help") == 0 || std::strcmp(argv[n], "--version") == 0)
            return argv[n];
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything is opened: a closed console must not become the description or a sample file.
    if (!corvane::platform::EnsureStandardDescriptors()) return 1;
    if (const char* asked = InformationAsked(argc, argv)) {
        if (std::strcmp(asked, "--help") == 0)
            std::fputs(kUsage, stdout);
        else
            std::printf("cvnvse %s\n", CORVANE_VERSION);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    return corvane::RunEngine();
}

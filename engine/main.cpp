// cvnvse: renders the description in the current directory; arguments are ignored.
#include "run.h"
#include "standard_streams.h"

int main() {
    // Before anything is opened: a closed console must not become the description or a sample file.
    if (!corvane::platform::EnsureStandardDescriptors()) return 1;
    return corvane::RunEngine();
}

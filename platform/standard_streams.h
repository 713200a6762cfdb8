// Keeps the three standard descriptors open, so that no file the program opens takes their place.
#pragma once

namespace corvane::platform {

// Opens /dev/null on each of standard input, output and error that the caller left closed.
// Without this, a program started with a closed output would open its first file as
// descriptor 1 and write its console text into it. False when a closed one cannot be opened.
bool EnsureStandardDescriptors();

}  // namespace corvane::platform

// cvnrender's standard descriptors and its writes to standard output.
#pragma once

#include <string_view>

namespace corvane::render {

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, so that no file opened later
// (a project, the description, the engine's sample file) takes one of their numbers and
// receives console text. Returns false when /dev/null cannot be opened.
bool OpenStandardDescriptors();

// Writes all of text to standard output. On failure says why on standard error and returns
// false: the caller ends with kExitOutput.
bool PrintOut(std::string_view text);

}  // namespace corvane::render

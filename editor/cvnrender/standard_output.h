// cvnrender's writes to standard output.
#pragma once

#include <string_view>

namespace corvane::render {

// Writes all of text to standard output. On failure says why on standard error and returns
// false: the caller ends with kExitOutput.
bool PrintOut(std::string_view text);

}  // namespace corvane::render

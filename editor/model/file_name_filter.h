// The characters a File dump's sample file name may hold, as typed or pasted into its box.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// What a key typed into the file name box becomes: the character in upper case when it is a
// letter, a digit or "_", or a "." while boxText holds none yet; control characters (backspace
// and the like) pass unchanged. Nothing for a refused key.
std::optional<char> FileNameKey(char key, std::string_view boxText);

// Text inserted into the box (typed or pasted) as the filter lets it through, one character
// after the other, with keptText being what the box holds beside the insertion: refused
// characters are dropped, so a pasted "a b.c.d" in an empty box gives "AB.CD".
std::string FilterFileNameInsert(std::string_view keptText, std::string_view inserted);

}  // namespace corvane

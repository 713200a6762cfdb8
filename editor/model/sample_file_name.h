// The one check of a File dump's sample file name, whatever it came from.
#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// The longest name a directory entry may have on this platform.
inline constexpr std::size_t kMaxSampleFileNameLength = NAME_MAX;

// Why name cannot be used as a sample file name, or "" when it can. Only a plain file name in
// the sample file directory will do: the engine would follow a separator ("/", or "\", which
// it reads as "/") out of that directory, and a control character would end the description's
// line (CR, LF, the end-of-file mark) or change the path the engine reads. The reason reads
// after the name, as in: the sample file name "../X.WAV" holds a "/".
std::string SampleFileNameProblem(std::string_view name);

// text as a one-line message may show it on a terminal: control characters and DEL as \xNN,
// and so are the two bytes of a C1 control character in UTF-8 (which some terminals obey as
// they do ESC), so that no text from a file can move the cursor, retitle the window or start
// a line of its own.
std::string EscapedForMessage(std::string_view text);

// text escaped as above and in quotes, for a one-line message, with anything past maxLength
// bytes cut off and marked with "...".
std::string QuotedForMessage(std::string_view text, std::size_t maxLength = 64);

}  // namespace corvane

// Where a render's File dumps write: --output-dir, or the SampleFileDirectory setting or its
// default, checked against what a description line can carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::render {

struct SampleDirectoryChoice {
    std::string Directory;  // as the description writer takes it; empty when Error is not
    int FailureStatus = 0;  // the exit status that goes with Error
    std::string Error;
};

// An absolute --output-dir is taken exactly as the setting's text would be; a relative one is
// taken from the current directory, as on any command line. Without --output-dir, the setting;
// without that, the default a first start of the editor in the current directory would write.
// Refused when the current directory it needs is gone (rather than quietly taking "/"), and
// when the directory holds what the engine would not read back as written.
SampleDirectoryChoice ChooseSampleDirectory(const std::optional<std::string>& outputDirectory);

// text in double quotes, with control bytes shown as \xNN, for a message.
std::string Quoted(std::string_view text);

}  // namespace corvane::render

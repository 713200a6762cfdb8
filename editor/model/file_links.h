// Following symbolic links by hand, for files that are replaced by renaming a new one over
// them: the rename must land on the file a link leads to, never on the link.
#pragma once

#include <optional>
#include <string>

namespace corvane {

// The file that path leads to through any chain of symbolic links: path itself when it is no
// link or names nothing yet; nothing when the chain is broken beyond reading or too long.
std::optional<std::string> FollowLinks(const std::string& path);

}  // namespace corvane

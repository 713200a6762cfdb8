// Path helpers: normalising and joining directories, splitting paths, testing for a file.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Native is this platform's style ("/", no drives) and the default. Dos is the style of the
// settings and projects of the original platform ("C:\DIR"), kept so both can be handled.
enum class PathStyle { Native, Dos };

struct PathParts {
    std::string Drive;      // "C:" in Dos style; always empty in Native style
    std::string Directory;  // up to and including the last separator
    std::string BaseName;   // the last element up to its first "."
    std::string Extension;  // from the first "." of the last element to the next one, if any
};

// A directory as an absolute one without a trailing separator, except for a root.
// Native: "" -> "/", "samples" -> "/samples", "/snd/" -> "/snd".
// Dos: "" -> "C:\", "SAMPLES" -> "C:\SAMPLES", "D:SND\" -> "D:\SND", "E:\" stays.
std::string NormDir(std::string_view dir, PathStyle style = PathStyle::Native);

// dir + separator + name, without doubling a separator that dir already ends with.
std::string JoinPath(std::string_view dir, std::string_view name,
                     PathStyle style = PathStyle::Native);

// The four parts of a path. A name with two dots ("A.B.C") gives base name "A" and extension
// ".B"; what follows the second dot is dropped, and a dot in a directory name is never seen.
PathParts SplitPath(std::string_view path, PathStyle style = PathStyle::Native);

// True when path names an existing entry that is not a directory; false for "" and on any
// failure of the look-up.
bool FileExists(const std::string& path);

}  // namespace corvane

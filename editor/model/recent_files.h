// The projects opened or saved last, kept in the settings file for File > Open Recent.
#pragma once

#include <string>
#include <vector>

namespace corvane {

inline constexpr int kMaxRecentFiles = 8;

// The settings key of place n (1 ... kMaxRecentFiles): "RecentFile1" ... "RecentFile8".
std::string RecentFileKey(int n);

// list with path put first: an earlier entry of the same path is dropped, and the list is cut
// to kMaxRecentFiles. An empty path leaves the list as it is.
std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& path);

// The list as the settings file holds it, newest first, empty places skipped.
std::vector<std::string> ReadRecentFiles();

// Puts path first in the settings file's list. Every other key of the file stays. A path the
// settings file cannot store (one holding a line end) is left out: false then, for the caller
// to say so.
bool RememberRecentFile(const std::string& path);

// The entries of ReadRecentFiles that still name a file; the missing ones are dropped from the
// settings file too, so they stay gone.
std::vector<std::string> ExistingRecentFiles();

// Where the project file dialogs start: the folder of the project opened or saved last, while
// that folder exists; "" otherwise (the dialog's own choice).
std::string LastUsedFolder();

}  // namespace corvane

// The projects opened or saved last, kept in the settings file for File > Open Recent.
#include "editor/model/recent_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "editor/model/paths.h"
#include "editor/model/profile_file.h"
#include "editor/model/settings.h"

namespace corvane {
namespace {

// Keeps a list of project paths, newest first, in numbered settings keys, one path to a key.
// Changes are made on a list in memory: ReadRecentFiles collects it, WithRecentFile or a filter
// alters it, and WriteRecentFiles puts it back over all places, blanking those past its end. No
// list is held here between calls.
void WriteRecentFiles(const std::vector<std::string>& list) {
    for (int n = 1; n <= kMaxRecentFiles; ++n) {
        const std::string value =
            n <= int(list.size()) ? list[static_cast<std::size_t>(n - 1)] : std::string();
        // Untouched places are not rewritten, so a list that did not change costs nothing.
        if (GetIni(RecentFileKey(n)) != value) PutIni(RecentFileKey(n), value);
    }
}

}  // namespace

std::string RecentFileKey(int n) {
    return "RecentFile" + std::to_string(n);
}

std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& path) {
    if (path.empty()) return list;
    // Dropping the old entry before the insert makes a known path move up instead of appearing
    // twice: A, B, C with path C becomes C, A, B.
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    list.insert(list.begin(), path);
    // The insert can bring a full list of 8 to 9 entries; the cut then drops the oldest, at the
    // end.
    if (list.size() > std::size_t(kMaxRecentFiles)) list.resize(kMaxRecentFiles);
    return list;
}

std::vector<std::string> ReadRecentFiles() {
    std::vector<std::string> list;
    for (int n = 1; n <= kMaxRecentFiles; ++n) {
        std::string path = GetIni(RecentFileKey(n));
        // Later entries move up past an empty or repeated place, so an index here need not match
        // the key's number.
        if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end())
            list.push_back(std::move(path));
    }
    return list;
}

bool RememberRecentFile(const std::string& path) {
    if (!StorableProfileValue(path)) return false;
    WriteRecentFiles(WithRecentFile(ReadRecentFiles(), path));
    return true;
}

std::vector<std::string> ExistingRecentFiles() {
    const std::vector<std::string> all = ReadRecentFiles();
    std::vector<std::string> existing;
    std::copy_if(all.begin(), all.end(), std::back_inserter(existing), FileExists);
    // The filter only removes entries, so equal sizes mean that none was missing.
    if (existing.size() != all.size()) WriteRecentFiles(existing);
    return existing;
}

std::string LastUsedFolder() {
    const std::string newest = GetIni(RecentFileKey(1));
    if (newest.empty()) return "";
    const std::filesystem::path folder = std::filesystem::path(newest).parent_path();
    std::error_code error;
    // With the error code given, a folder that cannot be examined counts as absent instead of
    // throwing.
    return std::filesystem::is_directory(folder, error) ? folder.string() : std::string();
}

}  // namespace corvane

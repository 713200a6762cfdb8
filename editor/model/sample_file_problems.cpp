// Why the engine could not open or write a sample file, found afterwards from the file system.
#include "editor/model/sample_file_problems.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "editor/model/description_writer.h"

namespace corvane {
namespace {

// The engine's statuses for a sample file that could not be opened, and one not written whole.
constexpr int kEngineCannotOpen = 2;
constexpr int kEngineCannotWrite = 4;

}  // namespace

std::vector<std::string> SamplePathsInEngineOrder(const Patch& cells,
                                                  const std::string& sampleDirectory) {
    std::vector<std::pair<int, std::string>> ordered;
    for (const CellRecord& cell : cells)
        if (cell.TypeCode == kFileDump)
            ordered.emplace_back(cell.DescriptionIndex,
                                 SampleFilePath(cell.SampleFileName, sampleDirectory));
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> paths;
    for (auto& entry : ordered) paths.push_back(std::move(entry.second));
    return paths;
}

std::string OpenProblem(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
        if (access(path.c_str(), W_OK) != 0) return std::strerror(errno);
        return "";
    }
    if (errno != ENOENT) return std::strerror(errno);
    // A new file: its folder must exist, be a folder, and take new entries.
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = std::filesystem::path(".");
    if (stat(folder.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
    if (access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return "";
}

std::string WriteProblem(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return "";
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(info.st_size) >= limit.rlim_cur)
        return std::strerror(EFBIG);
    struct statvfs space {};
    if (statvfs(path.c_str(), &space) == 0) {
        // The blocks kept for the superuser are there for it alone.
        const auto left = geteuid() == 0 ? space.f_bfree : space.f_bavail;
        if (left == 0) return std::strerror(ENOSPC);
    }
    return "";
}

std::string SampleFileProblemLine(int engineStatus, const std::vector<std::string>& paths) {
    if (engineStatus != kEngineCannotOpen && engineStatus != kEngineCannotWrite) return "";
    for (const std::string& path : paths) {
        std::string why =
            engineStatus == kEngineCannotOpen ? OpenProblem(path) : WriteProblem(path);
        if (!why.empty()) return "cannot write sample file " + path + ": " + why;
    }
    return "";
}

}  // namespace corvane

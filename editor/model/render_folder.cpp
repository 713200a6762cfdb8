// A private folder for one render, made with mkdtemp, held by a lock while its owner lives, and
// removed with all it holds.
#include "editor/model/render_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "editor/model/paths.h"

namespace corvane {
namespace {

constexpr std::size_t kUniqueLength = 6;  // the XXXXXX of mkdtemp

// Takes the lock of a new folder: the lock file is made under another name, locked, and only
// then given its own, so that a sweeper never finds the lock file of a living owner unlocked.
int LockFolder(const std::string& folder) {
    const std::string making = JoinPath(folder, ".lock-new");
    const int fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX) != 0 ||
        ::rename(making.c_str(), JoinPath(folder, kRenderFolderLockName).c_str()) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool IsRenderFolderName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + 1 + kUniqueLength || name.compare(0, prefix.size(), prefix))
        return false;
    if (name[prefix.size()] != '-') return false;
    for (std::size_t i = prefix.size() + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Removes folder when its lock can be taken; the lock is held until it is gone.
void RemoveIfStale(const std::string& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return;
    const std::string lockPath = JoinPath(folder, kRenderFolderLockName);
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat lockInfo {};
    if (::fstat(fd, &lockInfo) == 0 && S_ISREG(lockInfo.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ::close(fd);
}

}  // namespace

std::vector<std::string> EditorRenderFolderParents() {
    std::vector<std::string> parents;
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"})
        if (const char* value = std::getenv(variable); value && *value == '/')
            parents.push_back(value);
    parents.push_back("/tmp");
    return parents;
}

RenderFolder::RenderFolder() : RenderFolder("corvane", EditorRenderFolderParents()) {}

RenderFolder::RenderFolder(const std::string& prefix, const std::vector<std::string>& parents) {
    std::string firstParent;
    for (const std::string& parent : parents) {
        std::string pattern = JoinPath(parent, prefix + "-XXXXXX");
        if (mkdtemp(pattern.data())) {
            lock_ = LockFolder(pattern);
            if (lock_ >= 0) {
                path_ = pattern;
                return;
            }
            const int error = errno;
            std::error_code ignored;
            std::filesystem::remove_all(pattern, ignored);
            errno = error;
        }
        if (firstParent.empty()) {
            firstParent = parent;
            error_ = errno;
        }
    }
    problem_ =
        "cannot make a folder for the render in " + firstParent + ": " + std::strerror(error_);
}

RenderFolder::~RenderFolder() {
    Remove();
}

void RenderFolder::Remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
    // Given up only once the folder is gone, so that no sweeper races the removal.
    ::close(lock_);
    lock_ = -1;
}

void RemoveStaleRenderFolders(const std::string& prefix, const std::vector<std::string>& parents) {
    for (const std::string& parent : parents) {
        DIR* dir = ::opendir(parent.c_str());
        if (!dir) continue;
        std::vector<std::string> candidates;
        while (const dirent* entry = ::readdir(dir))
            if (IsRenderFolderName(entry->d_name, prefix))
                candidates.push_back(JoinPath(parent, entry->d_name));
        ::closedir(dir);
        for (const std::string& folder : candidates) RemoveIfStale(folder);
    }
}

}  // namespace corvane

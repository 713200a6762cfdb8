// The recovery copy of an editor told to stop with unsaved changes.
#include "editor/model/recovery.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "editor/model/editor_state.h"
#include "editor/model/paths.h"
#include "editor/model/project_file.h"

namespace corvane {
namespace {

// Encodes a patch and stores it as a recovery file that takes its final name only after its bytes
// are written and synced. WriteRecoveryCopy encodes first, so a patch that cannot be encoded
// touches no file. It then tries the path from RecoveryPath and, if that fails, the same file name
// in EditorStateFolder. Both tries go through ReplaceWith, where an empty string means success.
constexpr const char* kRecoveredMark = ".recovered";

// A single write may take fewer bytes than asked, so the loop goes on from the count already done.
// An interrupted call is repeated; a result of 0 counts as failure, as retrying it could loop
// forever.
bool WriteAllTo(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// bytes at target through a temporary file beside it; "" or the system's reason.
std::string ReplaceWith(const std::string& target, const std::string& bytes) {
    // The temporary file shares the target's folder because rename cannot cross file systems.
    // mkostemp replaces the six X's in this string, which then holds the real name.
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    // Synced before the rename, so that a crash does not leave the final name on contents that
    // never reached the disk.
    bool ok = WriteAllTo(fd, bytes) && ::fsync(fd) == 0;
    const int error = errno;
    // close stands first in the condition so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.c_str(), target.c_str()) == 0) return "";
    const int failure = ok ? errno : error;
    ::unlink(temporary.c_str());
    return std::strerror(failure ? failure : EIO);
}

}  // namespace

std::string EditorStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/') return JoinPath(state, "corvane");
    const char* home = std::getenv("HOME");
    return JoinPath(JoinPath(home && *home ? home : "/", ".local/state"), "corvane");
}

std::string RecoveryPath(const std::string& project) {
    if (project == kUntitled || project.empty())
        return JoinPath(EditorStateFolder(), std::string("untitled") + kRecoveredMark + ".CVN");
    const std::size_t nameStart = project.rfind('/') + 1;  // 0 when there is no folder
    const std::size_t dot = project.rfind('.');
    // A dot before the name belongs to a folder, and one that starts the name marks a hidden file;
    // neither begins an extension. In "/my.songs/Tune" the dot is at 3 and the name at 10, so the
    // mark goes after "Tune".
    if (dot == std::string::npos || dot <= nameStart)
        return project + kRecoveredMark + "." + kProjectExtension;
    return project.substr(0, dot) + kRecoveredMark + project.substr(dot);
}

std::string WriteRecoveryCopy(const Patch& cells, const std::string& project, std::string* why) {
    std::string bytes;
    if (!EncodeProject(cells, bytes, why)) return "";
    const std::string beside = RecoveryPath(project);
    std::error_code ignored;
    std::filesystem::create_directories(EditorStateFolder(), ignored);
    std::string problem = ReplaceWith(beside, bytes);
    if (problem.empty()) return beside;
    // A folder that is read-only, full or gone: the editor's own folder instead.
    const std::string fallback = RecoveryPath(kUntitled);
    // For an untitled project both paths are equal, and the one that just failed is not tried
    // again.
    if (fallback != beside) {
        const std::string name = beside.substr(beside.rfind('/') + 1);
        const std::string own = JoinPath(EditorStateFolder(), name);
        if (ReplaceWith(own, bytes).empty()) return own;
    }
    // The reason given is that of the first try, beside the project, even when the second failed
    // too.
    if (why) *why = "cannot write " + beside + ": " + problem;
    return "";
}

}  // namespace corvane

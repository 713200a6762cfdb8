// A private folder for one render: the description is written there and the engine runs there,
// so that two renders never share a description file and nothing is left behind.
#pragma once

#include <string>
#include <vector>

namespace corvane {

// The name of the lock file inside every render folder, held by the folder's owner while it
// lives: a folder whose lock anyone can take has lost its owner.
inline constexpr const char* kRenderFolderLockName = ".lock";

// Where the editor's render folders go, best first: $XDG_RUNTIME_DIR and $TMPDIR when they are
// absolute, then /tmp.
std::vector<std::string> EditorRenderFolderParents();

class RenderFolder {
  public:
    // Makes a new folder only this user may enter, "corvane-XXXXXX" in the first of
    // EditorRenderFolderParents() where that works. Made() tells whether it worked.
    RenderFolder();
    // The same as "prefix-XXXXXX" in the first of parents where that works.
    RenderFolder(const std::string& prefix, const std::vector<std::string>& parents);
    // Removes the folder and whatever is in it.
    ~RenderFolder();
    RenderFolder(const RenderFolder&) = delete;
    RenderFolder& operator=(const RenderFolder&) = delete;

    bool Made() const { return !path_.empty(); }
    // The folder's absolute path; "" when it could not be made.
    const std::string& Path() const { return path_; }
    // Why the folder could not be made, for the user, and the system's error number; "" and 0
    // when it was made.
    const std::string& Problem() const { return problem_; }
    int Error() const { return error_; }

    // Removes the folder now (the destructor then does nothing).
    void Remove();

  private:
    std::string path_;
    std::string problem_;
    int error_ = 0;
    int lock_ = -1;  // the lock file, under an exclusive lock while the folder lives
};

// Removes the folders "prefix-XXXXXX" of this user in parents whose owner is gone: those whose
// lock file's lock can be taken (a process id would not do, as the system reuses them). A folder
// that is in use, or holds no lock file (one of an older version), is left alone.
void RemoveStaleRenderFolders(const std::string& prefix, const std::vector<std::string>& parents);

}  // namespace corvane

// A private folder for one render: the description is written there and the engine runs there,
// so that two editors never share a description file and nothing is left behind.
#pragma once

#include <string>

namespace corvane {

class RenderFolder {
  public:
    // Makes a new folder only this user may enter, "corvane-XXXXXX" under $XDG_RUNTIME_DIR when
    // that is set and usable, else under $TMPDIR, else under /tmp. Made() tells whether it worked.
    RenderFolder();
    // Removes the folder and whatever is in it.
    ~RenderFolder();
    RenderFolder(const RenderFolder&) = delete;
    RenderFolder& operator=(const RenderFolder&) = delete;

    bool Made() const { return !path_.empty(); }
    // The folder's absolute path; "" when it could not be made.
    const std::string& Path() const { return path_; }
    // Why the folder could not be made, for the user; "" when it was made.
    const std::string& Problem() const { return problem_; }

    // Removes the folder now (the destructor then does nothing).
    void Remove();

  private:
    std::string path_;
    std::string problem_;
};

}  // namespace corvane

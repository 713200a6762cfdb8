// A private folder for one render, made with mkdtemp and removed with all it holds.
#include "render_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "paths.h"

namespace corvane {
namespace {

std::vector<std::string> Candidates() {
    std::vector<std::string> parents;
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"})
        if (const char* value = std::getenv(variable); value && *value == '/')
            parents.push_back(value);
    parents.push_back("/tmp");
    return parents;
}

}  // namespace

RenderFolder::RenderFolder() {
    int firstError = 0;
    std::string firstParent;
    for (const std::string& parent : Candidates()) {
        std::string pattern = JoinPath(parent, "corvane-XXXXXX");
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
            return;
        }
        if (firstParent.empty()) {
            firstParent = parent;
            firstError = errno;
        }
    }
    problem_ =
        "cannot make a folder for the render in " + firstParent + ": " + std::strerror(firstError);
}

RenderFolder::~RenderFolder() {
    Remove();
}

void RenderFolder::Remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

}  // namespace corvane

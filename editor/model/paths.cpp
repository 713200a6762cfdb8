// Path helpers: normalising and joining directories, splitting paths, testing for a file.
#include "editor/model/paths.h"

#include <sys/stat.h>

namespace corvane {
namespace {

// All but FileExists work on the text alone and never ask whether a path exists. The style selects
// the separator, and drives are handled only in Dos style.
char Separator(PathStyle style) {
    return style == PathStyle::Dos ? '\\' : '/';
}

}  // namespace

std::string NormDir(std::string_view dir, PathStyle style) {
    std::string result(dir);
    if (style == PathStyle::Dos) {
        // A missing drive becomes the default drive; the order of these steps matters for
        // texts such as "D:SND\".
        if (result.size() < 2 || result[1] != ':') result = "C:" + result;
        // The drive is certain to be there now, so position 2 is valid: "D:SND\" becomes
        // "D:\SND\", and the next step drops the last separator. A length of 3 is a root and keeps
        // it.
        if (result.size() < 3 || result[2] != '\\') result.insert(2, 1, '\\');
        if (result.size() > 3 && result.back() == '\\') result.pop_back();
        return result;
    }
    if (result.empty() || result.front() != '/') result.insert(0, 1, '/');
    if (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

std::string JoinPath(std::string_view dir, std::string_view name, PathStyle style) {
    std::string result(dir);
    char separator = Separator(style);
    // An empty dir also gets a separator, so the result starts at the root.
    if (result.empty() || result.back() != separator) result += separator;
    result += name;
    return result;
}

PathParts SplitPath(std::string_view path, PathStyle style) {
    PathParts parts;
    std::string rest(path);
    if (style == PathStyle::Dos && rest.size() >= 2 && rest[1] == ':') {
        parts.Drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    char separator = Separator(style);
    // Testing before the decrement lets the unsigned index stop after 0 without wrapping.
    for (std::size_t i = rest.size(); i-- > 0;) {
        if (rest[i] == '.') {
            // Each dot further left replaces the extension: "A.B.C" gives ".C", then ".B" once the
            // text is cut to "A.B". A dot at the end is just dropped.
            if (i + 1 < rest.size()) parts.Extension = rest.substr(i);
            rest.erase(i);
        } else if (rest[i] == separator) {
            parts.BaseName = rest.substr(i + 1);
            parts.Directory = rest.substr(0, i + 1);
            return parts;
        }
    }
    parts.BaseName = rest;
    return parts;
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    struct stat info {};
    // stat follows symbolic links, so a link to a directory gives false, as does a dangling one.
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace corvane

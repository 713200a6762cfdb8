// Reading and writing one value of a settings file by section and key, in place.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The value of key in section of the file at path, or "" when the file, the section or the key
// is missing. Section and key names are compared without regard to case, blanks around names
// and values are dropped, and at most maxLength characters come back (all of them by default).
std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, std::size_t maxLength = std::string::npos);

// Writes key=value into section of the file at path, creating the file, the section or the key
// as needed. Only the key's own line changes (or a line is added); every other line, section and
// comment stays byte for byte as it was. Writers take turns through an advisory lock on the
// file itself, so that keys written at the same time all stay; the file
// keeps its mode, and a symbolic link keeps pointing at its file, which takes the new contents.
// A section, key or value that a line cannot carry (a line end or a NUL byte anywhere, a key
// with "=" or none at all) is refused, and the file is left as it was: it would otherwise end
// the line and write keys and sections of its own. Files a killed writer left beside the file
// (its name + ".writing-XXXXXX") are removed on the way. Returns false when nothing was written.
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

// Whether text can be stored as a settings value: no line end and no NUL byte.
bool StorableProfileValue(std::string_view text);

}  // namespace corvane

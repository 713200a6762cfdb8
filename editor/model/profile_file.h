// Reading and writing one value of a settings file by section and key, in place.
#pragma once

#include <string>

namespace corvane {

// The value of key in section of the file at path, or "" when the file, the section or the key
// is missing. Section and key names are compared without regard to case, blanks around names
// and values are dropped, and at most maxLength characters come back (all of them by default).
std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, std::size_t maxLength = std::string::npos);

// Writes key=value into section of the file at path, creating the file, the section or the key
// as needed. Only the key's own line changes (or a line is added); every other line, section and
// comment stays byte for byte as it was. Writers take turns through an advisory lock on a
// file beside it (its name + ".lock"), so that keys written at the same time all stay; the file
// keeps its mode, and a symbolic link keeps pointing at its file, which takes the new contents.
// Returns false when the file cannot be written.
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

}  // namespace corvane

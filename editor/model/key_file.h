// The key rule's file beside a project: the rule is the editor's own addition, so the project
// file stays exactly what every reader of it expects and the rule lives in a text file of its
// own, named after the project ("SONG.CVN" -> "SONG.CVN.keys").
//
//     Corvane key rule 1
//     reference 57
//     cell 0 fixed
//     cell 3 follows
//
// The first line names the format and its version. "reference" gives the key the patch sounds
// as saved at (0 ... 127, middle C 60); each "cell" line gives the choice ("follows" or
// "fixed") of one oscillator or filter, cells numbered 0 ... 9 as in the project file. A cell
// not named takes the default, its wiring's. A project whose rule is the default has no file.
#pragma once

#include <string>
#include <string_view>

#include "editor/model/key_rule.h"
#include "editor/model/project_file.h"

namespace corvane {

inline constexpr const char* kKeyFileHeader = "Corvane key rule 1";
inline constexpr const char* kKeyFileExtension = ".keys";

// The key file of the project at projectPath: the path with ".keys" added.
std::string KeyFilePath(const std::string& projectPath);

// Whether settings are the rule every patch has without a key file.
bool IsDefaultKeySettings(const KeySettings& settings);

// The key file's text for settings; "" for the default rule, which needs no file.
std::string EncodeKeyFile(const KeySettings& settings);

// Reads a key file's text for cells, the patch of its project. Every field is checked; anything
// wrong says which line and why ("line 3: cell 4 holds no oscillator or low-pass filter") and
// leaves settings as they were.
bool DecodeKeyFile(std::string_view text, const Patch& cells, KeySettings& settings,
                   std::string* why);

// Gives cells, just read from the project at projectPath, the rule of its key file. Without a
// key file they take the default rule and "" is returned. A key file that cannot be read or is
// wrong also leaves the default rule, and the message saying so is returned; the project itself
// is never refused for it.
std::string ReadKeyFile(const std::string& projectPath, Patch& cells);

// Saves cells as the project at path (WriteProjectFile) together with its key file. The key
// file's new text is written beside it first, so a full disk fails before the project is
// touched. The backup the project save makes gets the old project's key file, or none; a rule
// that is back to the default removes the key file.
FileResult WriteProjectAndKeyFile(const std::string& path, const Patch& cells,
                                  std::string* why = nullptr);

}  // namespace corvane

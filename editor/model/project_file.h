// Project files: the binary layout of a patch, and its safe writing and checked reading.
#pragma once

#include <string>
#include <string_view>

#include "editor/model/patch.h"

namespace corvane {

// Result codes of the file operations and the file commands.
enum class FileResult : int { Done = 0, Error = 1, Cancelled = 2, NotProjectFile = 3 };

inline constexpr const char* kProjectSignature = "Corvane";
// Written by earlier versions; read in the same layout, with every InputUnit taken as 0.
inline constexpr const char* kOlderProjectSignature = "miniORLA";

// The bytes of a project file holding cells: every number signed 16-bit little-endian, every
// text a 16-bit length and its bytes, the signature first and then cells 0 ... 9. Fails
// (returns false) when a text is longer than a 16-bit length can say.
bool EncodeProject(const Patch& cells, std::string& bytes, std::string* why = nullptr,
                   std::string_view signature = kProjectSignature);

// Reads the bytes of a project file into cells. Anything wrong leaves cells as they were and
// says why: a file that ends early, a negative length, a type code other than 0, 1, 5, 7, 16,
// a source cell outside -1 ... 9, or an input or output number beyond what the two cells' types
// have (Error); a signature other than the two accepted ones (NotProjectFile).
FileResult DecodeProject(std::string_view bytes, Patch& cells, std::string* why = nullptr);

// Writes cells to path. The new contents go to a temporary file beside it first; only when that
// is complete does an older backup (BackupPath) go, an existing project become that backup, and
// the new file take its place. On any failure the project file is left as it was and the
// temporary file removed. A symbolic link stays a link: all of this happens at the file it
// leads to (its backup named after it, beside it), and a replaced project keeps its mode (and
// its owner, where that is allowed).
FileResult WriteProjectFile(const std::string& path, const Patch& cells,
                            std::string* why = nullptr);

// Reads the project file at path into cells, all or nothing (see DecodeProject). Anything but a
// regular file (a folder, a named pipe, a device) is refused at once with Error, never waited on.
FileResult ReadProjectFile(const std::string& path, Patch& cells, std::string* why = nullptr);

// The backup that saving path makes, in the folder of path: path with its last extension
// replaced by ".BAK" ("My.Song.CVN" -> "My.Song.BAK"), or ".BAK" added when it has none.
std::string BackupPath(const std::string& path);

}  // namespace corvane

// The recovery copy: the unsaved changes of an editor told to stop (SIGTERM, SIGHUP), kept
// beside their project for the next start to offer.
#pragma once

#include <string>

#include "editor/model/patch.h"

namespace corvane {

// The settings key that names the copy the last stopped editor wrote, until the next start has
// offered it.
inline constexpr const char* kRecoveryFileKey = "RecoveryFile";

// The editor's own folder for what it keeps between runs: corvane in $XDG_STATE_HOME, else in
// ~/.local/state.
std::string EditorStateFolder();

// Where the copy of project goes: beside it, its name with ".recovered" put before the last
// extension ("SONG.CVN" -> "SONG.recovered.CVN", "Song" -> "Song.recovered.CVN"), so that it is
// never the project itself and the file dialogs still list it. For an untitled project (kUntitled)
// it is "untitled.recovered.CVN" in EditorStateFolder().
std::string RecoveryPath(const std::string& project);

// Writes cells as the recovery copy of project, in one step (a temporary file renamed into
// place, which never writes through a link or into the project's own file): at RecoveryPath, or
// in EditorStateFolder() when the project's folder does not take it. Returns the copy's path,
// or "" with why said.
std::string WriteRecoveryCopy(const Patch& cells, const std::string& project, std::string* why);

}  // namespace corvane

// The engine in a terminal window of its own, through its launcher, as the older editors ran
// it: chosen with EngineWindow=terminal. The render's folder goes when the launcher ends.
#pragma once

#include <memory>
#include <string>

#include "editor/model/render_folder.h"

namespace corvane {

class PlatformServices;

// Starts launcher with the description's name as its one argument, in folder, and does not
// wait; the folder is removed once the launcher has ended and the engine has read the
// description. False when it could not be started (the folder is removed then too).
bool StartEngineInTerminal(PlatformServices& services, const std::string& launcher,
                           std::unique_ptr<RenderFolder> folder);

}  // namespace corvane

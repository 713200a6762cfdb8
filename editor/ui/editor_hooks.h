// What CORVEDIT plugs into its main window: the module dialogs, Generate, the validation report
// and playback, each handed the platform services the window has, and the preview tools.
#pragma once

#include <functional>
#include <memory>

#include "editor/preview_ui/audio_out.h"
#include "editor/ui/orla.h"

namespace corvane {

class PlatformServices;

// makeAudio gives the previews' sound output (by default the system's).
EditorHooks EditorWindowHooks(PlatformServices& platform,
                              std::function<std::unique_ptr<AudioOut>()> makeAudio = {});

}  // namespace corvane

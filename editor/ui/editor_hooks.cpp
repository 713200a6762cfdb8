// What CORVEDIT plugs into its main window.
#include "editor/ui/editor_hooks.h"

#include <utility>

#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/instrument.h"
#include "editor/platform/platform_services.h"
#include "editor/preview_ui/preview_player.h"
#include "editor/ui/live_tools.h"
#include "editor/ui/preview_tools.h"

namespace corvane {

EditorHooks EditorWindowHooks(PlatformServices& platform,
                              std::function<std::unique_ptr<AudioOut>()> makeAudio) {
    EditorHooks hooks;
    // The File dump's dialog draws what the window's own preview rendered last.
    hooks.EditModule = [&platform](QWidget* parent, const EditorState& state, CellRecord& cell) {
        return OpenModuleDialog(platform, parent, cell, state.CurrentCell, state,
                                LatestPreview(parent));
    };
    hooks.Generate = [&platform](QWidget* parent, EditorState& state) {
        ShowGenerateDialog(platform, parent, state);
    };
    hooks.Validate = [&platform](QWidget* parent, EditorState& state) {
        ShowValidateDialog(platform, parent, state);
    };
    hooks.PlaySampleFile = [&platform](QWidget* parent, const std::string& path,
                                       const std::string& shownName) {
        platform.PlaySampleFile(parent, path, shownName);
    };
    InstallPreviewHooks(hooks, std::move(makeAudio));
    InstallLiveHooks(hooks);
    // The instrument records the File dump the preview bar plays, unless the user picks another.
    hooks.ExportInstrument = [&platform](QWidget* parent, EditorState& state) {
        int dump = -1;
        if (auto* window = qobject_cast<MainWindow*>(parent ? parent->window() : nullptr))
            if (PreviewTools* tools = PreviewTools::Of(*window))
                dump = tools->Player().ChosenDump();
        ShowExportInstrumentDialog(platform, parent, state, dump);
    };
    return hooks;
}

}  // namespace corvane

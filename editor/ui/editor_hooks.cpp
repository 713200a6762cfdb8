// What CORVEDIT plugs into its main window.
#include "editor_hooks.h"

#include <utility>

#include "dialogs.h"
#include "platform_services.h"
#include "preview_tools.h"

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
    return hooks;
}

}  // namespace corvane

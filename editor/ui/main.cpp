// CORVEDIT: the patch editor. An optional argument names a project to open after start-up.
#include <QApplication>

#include "dialogs.h"
#include "help.h"
#include "orla.h"
#include "platform_services.h"
#include "preview_tools.h"
#include "standard_descriptors.h"

namespace {

// The module dialogs, Generate, the validation report and playback, plugged into the window.
corvane::EditorHooks DialogHooks(corvane::PlatformServices& platform) {
    using namespace corvane;
    EditorHooks hooks;
    for (int type : {kOscillator, kLowPassFilter, kEnvelopeGenerator, kFileDump})
        hooks.ModuleDialogs[type] = [](QWidget* parent, const EditorState& state,
                                       CellRecord& cell) {
            return OpenModuleDialog(parent, cell, state.CurrentCell, state);
        };
    hooks.Generate = [](QWidget* parent, EditorState& state) { ShowGenerateDialog(parent, state); };
    hooks.Validate = [](QWidget* parent, EditorState& state) { ShowValidateDialog(parent, state); };
    hooks.PlaySampleFile = [&platform](QWidget* parent, const std::string& path,
                                       const std::string& shownName) {
        platform.PlaySampleFile(parent, path, shownName);
    };
    InstallPreviewHooks(hooks);
    return hooks;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before anything is opened: a closed descriptor would otherwise be taken by a file, and
    // written to as if it were the console.
    corvane::OpenMissingStandardDescriptors();
    QApplication app(argc, argv);
    corvane::PlatformServices& platform = corvane::ThePlatform();
    int status = 0;
    {
        corvane::MainWindow window(platform, DialogHooks(platform));
        const QStringList arguments = QApplication::arguments();
        window.StartUp(arguments.size() > 1 ? arguments.at(1) : QString());
        status = QApplication::exec();
    }
    corvane::CloseHelp();
    return status;
}

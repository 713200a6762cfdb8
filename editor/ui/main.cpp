// CORVEDIT: the patch editor. An optional argument names a project to open after start-up;
// --help and --version print and exit without opening a window.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "editor/dialogs/instrument.h"
#include "editor/model/render_folder.h"
#include "editor/platform/help.h"
#include "editor/platform/platform_services.h"
#include "editor/platform/standard_descriptors.h"
#include "editor/platform/stop_signals.h"
#include "editor/ui/editor_hooks.h"
#include "editor/ui/orla.h"
#include "editor/ui/resource.h"

namespace {

constexpr const char* kUsage =
    "Usage: CORVEDIT [PROJECT.CVN]\n"
    "       CORVEDIT --help | --version\n"
    "The Corvane patch editor. PROJECT.CVN is a project file to open after start-up.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

// Answers --help or --version when one of them comes first; -1 when the editor is to start.
int AnswerOption(int argc, char* argv[]) {
    if (argc < 2) return -1;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("CORVEDIT %s\n", CORVANE_VERSION);
    } else {
        return -1;
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before Qt, which would want a display for a question that needs none.
    if (const int answered = AnswerOption(argc, argv); answered >= 0) return answered;
    // Before anything is opened: a closed descriptor would otherwise be taken by a file, and
    // written to as if it were the console.
    corvane::OpenMissingStandardDescriptors();
    // What a render of an editor that was killed left behind: its folder, whose lock is free.
    corvane::RemoveStaleRenderFolders("corvane", corvane::EditorRenderFolderParents());
    QApplication app(argc, argv);
    // The desktop entry's name (Wayland's app id); on X11 the window's class is the program's
    // name, CORVEDIT, which the entry names as StartupWMClass.
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));
    // Every window's icon, the help's and the render window's too.
    QApplication::setWindowIcon(corvane::ResourceWindow::AppIcon());
    corvane::PlatformServices platform;
    int status = 0;
    {
        corvane::MainWindow window(platform, corvane::EditorWindowHooks(platform));
        corvane::StopSignals stops;
        QObject::connect(&stops, &corvane::StopSignals::Received, &window,
                         &corvane::MainWindow::StopForSignal);
        const QStringList arguments = QApplication::arguments();
        window.StartUp(arguments.size() > 1 ? arguments.at(1) : QString());
        // A stop that came during start-up (the splash's own loop) has already been answered.
        status = window.StopStatus() != 0 ? window.StopStatus() : QApplication::exec();
    }
    corvane::CloseHelp();
    return status;
}

// An editor in miniature for the tests of what a killed or stopped editor leaves: it starts a
// render window on a long render, prints the render folder's path once the engine runs, and
// waits for a signal. With a project path, the main window holds an unsaved change to that
// project and answers SIGTERM and SIGHUP as the editor does.
//   render_owner ENGINE SAMPLE_FOLDER [PROJECT]
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "editor/dialogs/render.h"
#include "editor/model/description_writer.h"
#include "editor/model/paths.h"
#include "editor/model/render_preparation.h"
#include "editor/model/sample_file_problems.h"
#include "editor/platform/platform_services.h"
#include "editor/platform/stop_signals.h"
#include "editor/ui/orla.h"

using namespace corvane;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) return 64;
    PlatformServices platform;
    std::unique_ptr<MainWindow> editor;
    std::unique_ptr<StopSignals> stops;
    if (argc == 4) {
        editor = std::make_unique<MainWindow>(platform);
        EditorState& state = editor->State();
        PlaceModule(state.Cells, 2, kLowPassFilter);
        state.Cells[2].Identifier = "unsaved";
        state.CurrentFile = argv[3];
        state.Modified = true;
        stops = std::make_unique<StopSignals>();
        QObject::connect(stops.get(), &StopSignals::Received, editor.get(),
                         &MainWindow::StopForSignal);
    }
    const std::string sampleDirectory = argv[2];
    Patch cells;
    PlaceModule(cells, 0, kOscillator);
    PlaceModule(cells, 1, kFileDump);
    cells[1].InputSource[1] = SourceRef{0, 1};
    cells[1].Params[kFileDumpFormat] = 1;
    cells[1].SampleFileName = "LONG.RAW";
    RenderPreparation preparation = PrepareRender(cells, 2147483647, sampleDirectory);
    auto folder = std::make_unique<RenderFolder>();
    const std::string path = folder->Path();
    if (!WriteDescription(preparation.Text, JoinPath(path, kDescriptionFileName))) return 70;
    auto* window = new frmRender(platform, argv[1], std::move(folder),
                                 SamplePathsInEngineOrder(cells, sampleDirectory), 2147483647);
    window->show();
    window->Start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window->Running()) return;
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        poll.stop();
    });
    poll.start(10);
    return QApplication::exec();
}

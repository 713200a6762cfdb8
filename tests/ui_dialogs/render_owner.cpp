// An editor in miniature for the test of what a killed editor leaves: it starts a render window
// on a long render, prints the render folder's path once the engine runs, and waits to be
// killed.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "description_writer.h"
#include "paths.h"
#include "render.h"
#include "render_preparation.h"
#include "sample_file_problems.h"

using namespace corvane;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 3) return 64;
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
    auto* window =
        new frmRender(argv[1], std::move(folder),
                      render::SamplePathsInEngineOrder(cells, sampleDirectory), 2147483647);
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

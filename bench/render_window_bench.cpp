// How long Generate's OK takes to a finished render window that lists its file, for a patch of
// ten seconds (an oscillator into a File dump), with the real engine. Prints the time of each
// run and the worst; exits 1 when the worst is above the target of 500 ms.
// Usage: render_window_bench [runs]   (the engine is the one beside this program)
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "editor/dialogs/generate.h"
#include "editor/dialogs/render.h"
#include "editor/model/editor_state.h"
#include "editor/model/patch.h"
#include "editor/model/settings.h"
#include "editor/platform/platform_services.h"

namespace {

constexpr qint64 kTargetMs = 500;
constexpr std::int32_t kTenSeconds = 10 * 44100;

// Waits for the render window Generate opened to end; returns it, or null.
corvane::frmRender* EndedWindow() {
    for (;;) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<corvane::frmRender*>(widget);
                window && !window->Running() && window->findChild<QLabel*>("lblSampleFile0"))
                return window;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_SPEAKER", "off");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir config, samples;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    corvane::PutIni(corvane::kSampleFileDirectoryKey, samples.path().toStdString());

    corvane::EditorState state;
    state.InstallDirectory = QCoreApplication::applicationDirPath().toStdString();
    corvane::PlaceModule(state.Cells, 0, corvane::kOscillator);
    corvane::PlaceModule(state.Cells, 1, corvane::kFileDump);
    state.Cells[1].InputSource[1] = corvane::SourceRef{0, 1};

    corvane::PlatformServices platform;
    qint64 worst = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        if (!corvane::Generate(platform, nullptr, state, kTenSeconds)) return 2;
        corvane::frmRender* window = EndedWindow();
        const qint64 ms = clock.elapsed();
        worst = std::max(worst, ms);
        std::printf("run %d: %lld ms\n", run + 1, static_cast<long long>(ms));
        delete window;
    }
    std::printf("worst: %lld ms (target %lld ms)\n", static_cast<long long>(worst),
                static_cast<long long>(kTargetMs));
    return worst <= kTargetMs ? 0 : 1;
}

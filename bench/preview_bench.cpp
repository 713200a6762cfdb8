// The preview's speed targets, offscreen: key press to the first sample handed to the sound
// output for a 10-second patch (target 100 ms), an edit while previewing to the new sound
// (150 ms), the scope's redraw of a one-second span after an edit (50 ms), and a 10-minute
// File dump's waveform drawn (50 ms), a module dialog's slider to the new sound and to the
// redrawn scope (50 ms each). Prints each median of 9 runs against its target.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "editor/dialogs/oscillat.h"
#include "editor/model/catalogue.h"
#include "editor/platform/platform_services.h"
#include "editor/preview_ui/audio_out.h"
#include "editor/preview_ui/preview_player.h"
#include "editor/preview_ui/scope.h"
#include "editor/preview_ui/waveform_view.h"

using namespace corvane;

namespace {

// The dense case of bench/patches: three oscillators (one synced and pulse-width modulated),
// an envelope of 10 s, two low-passes in series, two File dumps.
Patch TenSecondPatch(std::int16_t waveform) {
    Patch cells = EmptyPatch();
    PlaceModule(cells, 0, kEnvelopeGenerator);
    cells[0].Params[kEnvStepCount] = 2;
    cells[0].Params[kEnvFirstTime] = 5000;
    cells[0].Params[kEnvFirstTime + 1] = 5000;
    cells[0].Params[kEnvStartLevel + 1] = 12000;
    PlaceModule(cells, 5, kOscillator);
    PlaceModule(cells, 1, kOscillator);
    cells[1].Params[kOscWaveform] = 3;
    cells[1].InputSource[2] = {5, 2};
    cells[1].InputSource[3] = {0, 1};
    PlaceModule(cells, 6, kOscillator);
    cells[6].Params[kOscWaveform] = waveform;
    PlaceModule(cells, 2, kLowPassFilter);
    cells[2].InputSource[1] = {1, 1};
    cells[2].InputSource[2] = {0, 1};
    PlaceModule(cells, 7, kLowPassFilter);
    cells[7].InputSource[1] = {6, 1};
    PlaceModule(cells, 3, kFileDump);
    cells[3].SampleFileName = "A.WAV";
    cells[3].InputSource[1] = {2, 1};
    PlaceModule(cells, 8, kFileDump);
    cells[8].SampleFileName = "B.WAV";
    cells[8].InputSource[1] = {7, 1};
    return cells;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Report(const char* what, const std::vector<double>& ms, double target) {
    const double median = Median(ms);
    std::printf("%-52s median %7.1f ms (best %6.1f)  target %5.0f ms: %s\n", what, median,
                *std::min_element(ms.begin(), ms.end()), target,
                median < target ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kRuns = 9;
    RecordingAudioOut sink;
    QElapsedTimer clock;
    qint64 handedAt = 0;
    // Each wait ends the moment its event comes, not at a polling step.
    QEventLoop wait;
    sink.onPlay = [&] {
        handedAt = clock.nsecsElapsed();
        wait.quit();
    };

    std::vector<double> first, edit;
    for (int run = 0; run < kRuns; ++run) {
        PreviewPlayer player(sink, "/tmp");
        const Patch cells = TenSecondPatch(std::int16_t(run % 3));
        if (PreviewSampleCount(cells) != 10 * 44100) return std::printf("not 10 s\n"), 1;
        clock.start();
        player.Toggle(cells);  // as the key press does
        wait.exec();
        first.push_back(handedAt / 1e6);

        clock.start();
        player.PatchChanged(TenSecondPatch(std::int16_t(run % 3 + 1)));
        wait.exec();
        edit.push_back(handedAt / 1e6);
        player.Stop();
    }
    Report("key press to first sample, 10 s patch", first, 100);
    Report("edit while previewing to the new sound, 10 s patch", edit, 150);

    std::vector<double> scopeMs;
    {
        ScopeWindow scope("/tmp");
        scope.resize(800, 600);
        scope.show();
        scope.SetSpan(0, 44100);
        for (int p = 0; p < kScopeProbes; ++p) scope.SetProbe(p, {std::array{0, 5, 2, 7}[p], 1});
        QObject::connect(&scope, &ScopeWindow::Redrawn, &wait, &QEventLoop::quit);
        if (!QTest::qWaitFor([&] { return scope.Redraws() > 0; }, 10000)) return 1;
        for (int run = 0; run <= kRuns; ++run) {
            clock.start();
            scope.SetPatch(TenSecondPatch(std::int16_t(run % 4)));
            wait.exec();
            scope.Plot().repaint();  // drawn, not only scheduled
            if (run > 0) scopeMs.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    Report("scope: edit to redrawn one-second span, 4 probes", scopeMs, 50);

    // A slider of the oscillator's dialog moved while previewing: from the move, through the
    // dialog's coalesced change as OpenModuleDialog hands it on, to the new sound at the sink
    // and to the scope redrawn.
    std::vector<double> liveSound, liveScope;
    {
        PreviewPlayer player(sink, "/tmp");
        ScopeWindow scope("/tmp");
        scope.resize(800, 600);
        scope.show();
        scope.SetSpan(0, 44100);
        for (int p = 0; p < kScopeProbes; ++p) scope.SetProbe(p, {std::array{0, 5, 2, 7}[p], 1});
        const Patch cells = TenSecondPatch(1);
        scope.SetPatch(cells);
        player.Toggle(cells);
        wait.exec();
        qint64 redrawnAt = 0;
        QObject::connect(&scope, &ScopeWindow::Redrawn, [&] {
            scope.Plot().repaint();
            redrawnAt = clock.nsecsElapsed();
        });
        PlatformServices platform;
        frmOscillator dialog(platform, cells[6], nullptr);
        dialog.show();
        QObject::connect(&dialog, &ModuleDialog::Edited, [&] {
            Patch live = cells;
            live[6] = dialog.Current();
            player.PatchChanged(live);
            scope.SetPatch(live);
        });
        auto* slider = dialog.findChild<QSlider*>(QStringLiteral("hsbInputSlider1"));
        for (int run = 0; run < kRuns; ++run) {
            handedAt = redrawnAt = 0;
            clock.start();
            slider->setValue(slider->value() + 100);
            if (!QTest::qWaitFor([&] { return handedAt > 0 && redrawnAt > 0; }, 10000)) return 1;
            liveSound.push_back(handedAt / 1e6);
            liveScope.push_back(redrawnAt / 1e6);
        }
        player.Stop();
    }
    Report("dialog slider to the new sound, 10 s patch", liveSound, 50);
    Report("dialog slider to the redrawn scope, 4 probes", liveScope, 50);

    // Ten minutes of a full-scale-clipping saw, drawn whole into a window-wide picture.
    auto samples = std::make_shared<std::vector<std::int16_t>>(600 * 44100);
    for (std::size_t i = 0; i < samples->size(); ++i)
        (*samples)[i] = std::int16_t(std::clamp<int>(int(i % 401) * 200 - 40000, -32768, 32767));
    std::vector<double> drawMs;
    for (int run = 0; run < kRuns; ++run) {
        WaveformView view;
        view.resize(1200 + run, 200);  // a new width: the columns are worked out again
        QImage image(view.size(), QImage::Format_RGB32);
        clock.start();
        view.SetSamples(samples, samples.get());
        view.render(&image);
        drawMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    Report("10-minute waveform: columns and drawing", drawMs, 50);
    return 0;
}

// Preview, waveform and scope in the main window, with a recording sound output in place of
// the device: what reaches the sink, what an edit does to a running preview, and the scope
// following edits.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "audio_out.h"
#include "catalogue.h"
#include "description_writer.h"
#include "editor_hooks.h"
#include "filedump.h"
#include "help.h"
#include "memory_render.h"
#include "preview_player.h"
#include "preview_render.h"
#include "preview_tools.h"
#include "scope.h"
#include "settings.h"
#include "ui_testing.h"
#include "waveform_view.h"

using namespace corvane;

namespace {

// The File dumps' samples as the engine renders the writer's description of cells.
std::vector<std::vector<std::int16_t>> EngineDumps(Patch cells, std::int32_t count) {
    const Description description = BuildDescription(cells, count, GetIni(kSampleFileDirectoryKey));
    const MemoryRender render = RenderToMemory(DescriptionText(description));
    std::vector<std::vector<std::int16_t>> dumps;
    for (const MemoryRender::Dump& dump : render.dumps) dumps.push_back(dump.samples);
    return dumps;
}

// An oscillator into two File dumps, the second through a low-pass: cell 5 comes first in the
// description, cell 1 second.
void PlaceTone(EditorState& state, std::int16_t waveform = 0) {
    Patch& cells = state.Cells;
    PlaceModule(cells, 0, kOscillator);
    cells[0].Params[kOscWaveform] = waveform;
    PlaceModule(cells, 5, kFileDump);
    cells[5].SampleFileName = "DIRECT.WAV";
    cells[5].InputSource[1] = {0, 1};
    PlaceModule(cells, 2, kLowPassFilter);
    cells[2].InputSource[1] = {0, 1};
    PlaceModule(cells, 1, kFileDump);
    cells[1].SampleFileName = "FILTERED.WAV";
    cells[1].InputSource[1] = {2, 1};
}

}  // namespace

class PreviewTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    void init() {
        SetUpBed();
        // The program's own hooks, with a sound output that records.
        window_ = StartedWindow(*services_, EditorWindowHooks(*services_, [this] {
            auto sink = std::make_unique<RecordingAudioOut>();
            sink->problem = sinkProblem_;
            sink_ = sink.get();
            return sink;
        }));
        tools_ = PreviewTools::Of(*window_);
        QVERIFY(tools_);
    }
    void cleanup() {
        const QString unexpected = TearDownBed();
        sinkProblem_.clear();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    void spaceOnTheGridPlaysTheFirstDumpsSamplesAndAgainStops() {
        PlaceTone(window_->State());
        window_->SetModified(true);
        QWidget* grid = window_->findChild<QWidget*>(QStringLiteral("picGrid"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Space);
        QTRY_COMPARE(sink_->played.size(), std::size_t(1));
        const std::int32_t count = PreviewSampleCount(window_->State().Cells);
        QCOMPARE(count, kDefaultPreviewSamples);
        const auto dumps = EngineDumps(window_->State().Cells, count);
        QCOMPARE(dumps.size(), std::size_t(2));
        QVERIFY(*sink_->played[0] == dumps[0]);  // cell 5, first in the description
        QVERIFY(sink_->playing);
        QVERIFY(window_->findChild<QAction*>(QStringLiteral("cmdPreview"))->isChecked());
        QVERIFY(window_->findChild<QLabel*>(QStringLiteral("lblPreviewStatus"))
                    ->text()
                    .startsWith(QStringLiteral("Playing")));

        QTest::keyClick(grid, Qt::Key_Space);
        QVERIFY(!sink_->playing);
        QCOMPARE(sink_->stops, 1);
        QVERIFY(!window_->findChild<QAction*>(QStringLiteral("cmdPreview"))->isChecked());

        // The bar's choice plays another File dump, from the render at hand.
        auto* dumpList = window_->findChild<QComboBox*>(QStringLiteral("cboPreviewDump"));
        dumpList->setCurrentIndex(dumpList->findData(1));
        window_->findChild<QAction*>(QStringLiteral("mnuGeneratePreview"))->trigger();
        QTRY_COMPARE(sink_->played.size(), std::size_t(2));
        QVERIFY(*sink_->played[1] == dumps[1]);
        QVERIFY(dumps[0] != dumps[1]);
    }

    void anEditWhilePreviewingCancelsTheRenderAndPlaysTheNewSound() {
        PlaceTone(window_->State());
        // A minute to render, superseded before it can finish.
        PlaceModule(window_->State().Cells, 9, kEnvelopeGenerator);
        window_->State().Cells[9].Params[kEnvStepCount] = 2;
        window_->State().Cells[9].Params[kEnvFirstTime] = 30000;
        window_->State().Cells[9].Params[kEnvFirstTime + 1] = 30000;
        window_->SetModified(true);
        const std::int32_t count = PreviewSampleCount(window_->State().Cells);
        QCOMPARE(count, kMaxPreviewSamples);
        tools_->Player().Start(window_->State().Cells);
        window_->State().Cells[0].Params[kOscWaveform] = 2;  // triangle
        window_->SetModified(true);
        QTRY_COMPARE(sink_->played.size(), std::size_t(1));
        QVERIFY(*sink_->played[0] == EngineDumps(window_->State().Cells, count)[0]);

        // Playing, an edit stops the old sound at once and plays the new one when it is ready.
        window_->State().Cells[0].Params[kOscWaveform] = 1;  // sine
        window_->SetModified(true);
        QVERIFY(!sink_->playing);
        QTRY_COMPARE(sink_->played.size(), std::size_t(2));
        QVERIFY(*sink_->played[1] == EngineDumps(window_->State().Cells, count)[0]);
        QVERIFY(*sink_->played[1] != *sink_->played[0]);
        // Saving or any other caption change without an edit renders nothing new.
        window_->UpdateCaption();
        QTest::qWait(50);
        QCOMPARE(sink_->played.size(), std::size_t(2));
    }

    void withoutADeviceTheBarSaysSoAndTheWaveformStillShows() {
        // Made again with a sink that has no device.
        window_.reset();
        sinkProblem_ = QStringLiteral("No audio device: the preview is drawn but not heard.");
        init();
        auto* status = window_->findChild<QLabel*>(QStringLiteral("lblPreviewStatus"));
        QCOMPARE(status->text(), sinkProblem_);
        PlaceTone(window_->State());
        window_->SetModified(true);
        tools_->Player().Start(window_->State().Cells);
        QTRY_VERIFY(tools_->Player().Latest() != nullptr);
        QVERIFY(sink_->played.empty());
        QCOMPARE(status->text(), sinkProblem_);
        QVERIFY(!tools_->Player().Active());

        // Opened from the grid, the File dump's dialog is handed that render.
        std::int64_t drawn = -1;
        QTimer::singleShot(0, [&] {
            if (auto* opened = qobject_cast<frmFileDump*>(QApplication::activeModalWidget())) {
                auto* view = opened->findChild<WaveformView*>(QStringLiteral("picWaveform"));
                drawn = view->HasSamples() ? view->Count() : 0;
                opened->reject();
            }
        });
        window_->State().CurrentCell = 5;
        window_->OpenModuleDialog();
        QCOMPARE(drawn, std::int64_t(kDefaultPreviewSamples));

        frmFileDump dialog(*services_, window_->State().Cells[5], window_.get());
        dialog.ShowPreview(tools_->Player().Latest(), 5);
        auto* view = dialog.findChild<WaveformView*>(QStringLiteral("picWaveform"));
        QVERIFY(view->HasSamples());
        QCOMPARE(view->Count(), std::int64_t(kDefaultPreviewSamples));
        const auto dumps = EngineDumps(window_->State().Cells, kDefaultPreviewSamples);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblWaveformSummary"))->text(),
                 WaveformSummary(dumps[0]));
        QCOMPARE(view->Columns(),
                 ReduceColumns(dumps[0], 0, kDefaultPreviewSamples, view->width()));
        // Zoomed in by keys down to a few samples across, and back to the whole length.
        for (int i = 0; i < 20; ++i) QTest::keyClick(view, Qt::Key_Plus);
        QVERIFY(view->Count() <= view->width());
        QVERIFY(view->Count() >= 1);
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(view->Count(), std::int64_t(kDefaultPreviewSamples));
        // A dump that was not rendered shows none.
        dialog.ShowPreview(tools_->Player().Latest(), 3);
        QVERIFY(!view->HasSamples());
    }

    void theScopeRedrawsAfterAnEdit() {
        PlaceTone(window_->State());
        window_->SetModified(true);
        window_->State().CurrentCell = 0;
        services_->onPopup = ChooseItem(QStringLiteral("mnuModifyShowInScope"));
        window_->ShowModifyMenu();
        ScopeWindow& scope = tools_->Scope();
        QVERIFY(scope.isVisible());
        QCOMPARE(scope.Probe(0), (CellProbe{0, 1}));
        scope.AddProbe(0, 2);
        QTRY_VERIFY(!scope.Plot().Levels(1).empty());
        const int redraws = scope.Redraws();
        const std::vector<SignalLevel> before = scope.Plot().Levels(0);
        QCOMPARE(before.size(), std::size_t(50 * 44100 / 1000));

        window_->State().Cells[0].Params[kOscWaveform] = 1;
        window_->SetModified(true);
        QTRY_VERIFY(scope.Redraws() > redraws);
        PreviewRequest request{window_->State().Cells, 2205, "", {{0, 1}}};
        const PreviewResult expected = RenderPreview(request, nullptr);
        QVERIFY(scope.Plot().Levels(0) == expected.ProbeLevels[0]);
        QVERIFY(scope.Plot().Levels(0) != before);

        // A span later in time: the levels from there on.
        scope.SetSpan(44100, 441);
        QTRY_COMPARE(scope.Plot().Levels(0).size(), std::size_t(441));
        request.SampleCount = 44100 + 441;
        const PreviewResult later = RenderPreview(request, nullptr);
        QVERIFY(scope.Plot().Levels(0) ==
                std::vector<SignalLevel>(later.ProbeLevels[0].begin() + 44100,
                                         later.ProbeLevels[0].end()));

        // Each render is held whole from the first sample on: the span ends within the first
        // minute, whatever the boxes are given, and the window says so.
        auto* start = scope.findChild<QSpinBox*>(QStringLiteral("txtScopeStart"));
        auto* length = scope.findChild<QSpinBox*>(QStringLiteral("txtScopeLength"));
        start->setValue(start->maximum());
        length->setValue(length->maximum());
        QVERIFY(scope.SpanEnd() <= kMaxPreviewSamples);
        start->setValue(0);
        length->setValue(length->maximum());
        QCOMPARE(length->value(), 10000);
        scope.SetSpan(600 * 44100, 10 * 44100);
        QCOMPARE(start->value(), 59999);
        QCOMPARE(length->value(), 1);
        QTRY_COMPARE(scope.Plot().Levels(0).size(), std::size_t(44));
        QVERIFY(scope.SpanEnd() <= kMaxPreviewSamples);
        QVERIFY(scope.findChild<QLabel*>(QStringLiteral("lblScopeLimit"))->isVisible());
    }

  private:
    PreviewTools* tools_ = nullptr;
    RecordingAudioOut* sink_ = nullptr;
    QString sinkProblem_;
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"

// Preview, waveform and scope in the main window, with a recording sound output in place of
// the device: what reaches the sink, what an edit does to a running preview, and the scope
// following edits.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "editor/dialogs/envelope.h"
#include "editor/dialogs/filedump.h"
#include "editor/dialogs/oscillat.h"
#include "editor/model/catalogue.h"
#include "editor/model/description_writer.h"
#include "editor/model/render_problems.h"
#include "editor/model/settings.h"
#include "editor/platform/help.h"
#include "editor/preview/preview_render.h"
#include "editor/preview_ui/audio_out.h"
#include "editor/preview_ui/level_meter.h"
#include "editor/preview_ui/preview_player.h"
#include "editor/preview_ui/scope.h"
#include "editor/preview_ui/waveform_view.h"
#include "editor/ui/editor_hooks.h"
#include "editor/ui/preview_tools.h"
#include "memory_render.h"
#include "ui_testing.h"

using namespace corvane;

namespace {

// The File dumps' samples as the engine renders the writer's description of cells.
std::vector<std::vector<std::int16_t>> EngineDumps(Patch cells, std::int32_t count) {
    // Builds the reference that the tests compare the preview with: the description of the patch
    // is written as text and rendered in memory, apart from the player under test. The result has
    // one entry per File dump in the order of the description, not of the cells, so after
    // PlaceTone entry 0 is cell 5 and entry 1 is cell 1.
    const Description description = BuildDescription(cells, count, GetIni(kSampleFileDirectoryKey));
    const MemoryRender render = RenderToMemory(DescriptionText(description));
    std::vector<std::vector<std::int16_t>> dumps;
    for (const MemoryRender::Dump& dump : render.dumps) dumps.push_back(dump.samples);
    return dumps;
}

// An oscillator into two File dumps, the second through a low-pass: cell 5 comes first in the
// description, cell 1 second.
void PlaceTone(EditorState& state, std::int16_t waveform = 0) {
    // Writes straight into the state, which tells the window nothing. The tests therefore call
    // SetModified(true) afterwards, and that call is what makes the preview and the scope take
    // notice of the new patch.
    Patch& cells = state.Cells;
    PlaceModule(cells, 0, kOscillator);
    cells[0].Params[kOscWaveform] = waveform;
    PlaceModule(cells, 5, kFileDump);
    cells[5].SampleFileName = "DIRECT.WAV";
    // A source is a cell number and an output number: {0, 1} is output 1 of the oscillator in cell
    // 0, and {2, 1} below is output 1 of the filter in cell 2. The unfiltered dump sits in the
    // higher cell, so a player that took the lowest cell instead of the first in the description
    // would play the wrong samples.
    cells[5].InputSource[1] = {0, 1};
    PlaceModule(cells, 2, kLowPassFilter);
    cells[2].InputSource[1] = {0, 1};
    PlaceModule(cells, 1, kFileDump);
    cells[1].SampleFileName = "FILTERED.WAV";
    cells[1].InputSource[1] = {2, 1};
}

}  // namespace

// Each test gets a fresh window from init(), edits the patch through State(), reports the edit
// with SetModified(true) and then looks at what the recording sink was given. Renders arrive
// through the event loop, so their results are awaited with the QTRY macros, while stops and
// cleared labels are checked directly because they must happen within the call. Expected samples
// come from EngineDumps, expected probe levels from RenderPreview.
class PreviewTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    void init() {
        SetUpBed();
        // The program's own hooks, with a sound output that records.
        window_ = StartedWindow(*services_, EditorWindowHooks(*services_, [this] {
            // The window's side takes ownership of the sink, so a plain pointer is kept for the
            // tests to look through; it is good only while that owner lives. The problem text is
            // read when this function runs, so a test that wants a sink without a device must set
            // sinkProblem_ before init().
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
        // Cleared before the check below, because a failing QVERIFY2 returns from the function at
        // once and the next test would then start with a sink that reports a problem.
        sinkProblem_.clear();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    // Goes through the bar's direct children as a screen reader meets them. Children with other
    // roles, such as labels, are passed over; a button, check box or combo box needs a name or,
    // failing that, a description.
    void everyControlOfTheBarHasAName() {
        auto* bar = window_->findChild<QWidget*>(QStringLiteral("tbrPreview"));
        QVERIFY(bar);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
        int buttons = 0;
        for (int n = 0; n < face->childCount(); ++n) {
            QAccessibleInterface* child = face->child(n);
            const QAccessible::Role role = child->role();
            if (role != QAccessible::Button && role != QAccessible::CheckBox &&
                role != QAccessible::ComboBox)
                continue;
            ++buttons;
            QVERIFY2(!child->text(QAccessible::Name).isEmpty() ||
                         !child->text(QAccessible::Description).isEmpty(),
                     qPrintable(child->object()->objectName()));
        }
        // Keeps the test from passing on an empty loop, should the bar expose no controls.
        QVERIFY(buttons >= 2);
    }

    // Space is sent to the grid, not to the bar, so this also covers the key's way to the preview
    // command. The first press starts a render whose samples reach the sink later; the second must
    // stop the sound before keyClick returns.
    void spaceOnTheGridPlaysTheFirstDumpsSamplesAndAgainStops() {
        PlaceTone(window_->State());
        window_->SetModified(true);
        QWidget* grid = window_->findChild<QWidget*>(QStringLiteral("picGrid"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Space);
        QTRY_COMPARE(sink_->played.size(), std::size_t(1));
        const std::int32_t count = PreviewSampleCount(window_->State().Cells);
        QCOMPARE(count, kDefaultPreviewSamples);
        // The engine gets the same sample count as the preview used, since the vectors are
        // compared whole and a different length alone would make them unequal.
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
        // The list's items carry the cell number as their data, so 1 finds the filtered dump in
        // cell 1 wherever it stands in the list.
        dumpList->setCurrentIndex(dumpList->findData(1));
        window_->findChild<QAction*>(QStringLiteral("mnuGeneratePreview"))->trigger();
        QTRY_COMPARE(sink_->played.size(), std::size_t(2));
        QVERIFY(*sink_->played[1] == dumps[1]);
        // Without this the check above would prove little: if the filter changed nothing, playing
        // the wrong dump would look right.
        QVERIFY(dumps[0] != dumps[1]);
    }

    void anEditWhilePreviewingCancelsTheRenderAndPlaysTheNewSound() {
        PlaceTone(window_->State());
        // A minute to render, superseded before it can finish.
        PlaceModule(window_->State().Cells, 9, kEnvelopeGenerator);
        // Two steps of 30000 ms make 60000 ms, the minute at which the preview's length is capped,
        // hence kMaxPreviewSamples below. The envelope is wired to nothing, yet its times still
        // count towards the length.
        window_->State().Cells[9].Params[kEnvStepCount] = 2;
        window_->State().Cells[9].Params[kEnvFirstTime] = 30000;
        window_->State().Cells[9].Params[kEnvFirstTime + 1] = 30000;
        window_->SetModified(true);
        const std::int32_t count = PreviewSampleCount(window_->State().Cells);
        QCOMPARE(count, kMaxPreviewSamples);
        // The event loop does not run between this start and the edit below, so the first render
        // is still under way when SetModified supersedes it. One entry in played, holding the
        // triangle, shows that the old render was dropped and not delivered late.
        tools_->Player().Start(window_->State().Cells);
        window_->State().Cells[0].Params[kOscWaveform] = 2;  // triangle
        window_->SetModified(true);
        QTRY_COMPARE(sink_->played.size(), std::size_t(1));
        // The count taken before the edit still holds, because a change of waveform does not alter
        // the envelope's times.
        QVERIFY(*sink_->played[0] == EngineDumps(window_->State().Cells, count)[0]);

        // Playing, an edit stops the old sound at once and plays the new one when it is ready.
        window_->State().Cells[0].Params[kOscWaveform] = 1;  // sine
        window_->SetModified(true);
        // Checked without waiting: the old sound has to be silent as soon as SetModified returns,
        // well before the new render is ready.
        QVERIFY(!sink_->playing);
        QTRY_COMPARE(sink_->played.size(), std::size_t(2));
        QVERIFY(*sink_->played[1] == EngineDumps(window_->State().Cells, count)[0]);
        QVERIFY(*sink_->played[1] != *sink_->played[0]);
        // Saving or any other caption change without an edit renders nothing new.
        window_->UpdateCaption();
        QTest::qWait(50);
        QCOMPARE(sink_->played.size(), std::size_t(2));
    }

    // Covers the path on which a render succeeds but nothing can be played: the samples must still
    // be kept in Latest() for the waveform, while the player does not count as active and the bar
    // goes on showing the device's problem.
    void withoutADeviceTheBarSaysSoAndTheWaveformStillShows() {
        // Made again with a sink that has no device.
        window_.reset();
        // The order matters: the window of the first init() goes first, then the text is set, then
        // init() is called again so that its sink picks the text up. Between the reset and the new
        // init(), tools_ and sink_ must not be used.
        sinkProblem_ = QStringLiteral("No audio device: the preview is drawn but not heard.");
        init();
        auto* status = window_->findChild<QLabel*>(QStringLiteral("lblPreviewStatus"));
        QCOMPARE(status->text(), sinkProblem_);
        PlaceTone(window_->State());
        window_->SetModified(true);
        tools_->Player().Start(window_->State().Cells);
        // Latest() is null until a first render has finished. The sink cannot serve as the signal
        // here, since it is given nothing to play.
        QTRY_VERIFY(tools_->Player().Latest() != nullptr);
        QVERIFY(sink_->played.empty());
        QCOMPARE(status->text(), sinkProblem_);
        QVERIFY(!tools_->Player().Active());

        // Opened from the grid, the File dump's dialog is handed that render.
        std::int64_t drawn = -1;
        // OpenModuleDialog blocks in the dialog's own event loop, so the look inside is queued
        // beforehand and runs once the dialog is up. It has to close the dialog, or the test would
        // hang. The value left in drawn tells the outcomes apart: -1 when no such dialog was
        // found, 0 when it had no samples, otherwise the number shown.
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

        // A second dialog, built directly and not run modally, so that the view can be examined
        // and sent keys from the test itself.
        frmFileDump dialog(*services_, window_->State().Cells[5], window_.get());
        dialog.ShowPreview(tools_->Player().Latest(), 5);
        auto* view = dialog.findChild<WaveformView*>(QStringLiteral("picWaveform"));
        QVERIFY(view->HasSamples());
        QCOMPARE(view->Count(), std::int64_t(kDefaultPreviewSamples));
        const auto dumps = EngineDumps(window_->State().Cells, kDefaultPreviewSamples);
        // The sawtooth reaches full scale, but nothing limited it.
        QVERIFY(FullScaleSamples(dumps[0]) > 0);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblWaveformSummary"))->text(),
                 PreviewSummary(dumps[0], 0));
        QVERIFY(PreviewSummary(dumps[0], 0).endsWith(QStringLiteral(", none limited")));
        // The drawing is reduced to the width of the view, so the expected columns are computed
        // for the width it has now and not for a fixed one.
        QCOMPARE(view->Columns(),
                 ReduceColumns(dumps[0], 0, kDefaultPreviewSamples, view->width()));
        // Zoomed in by keys down to a few samples across, and back to the whole length.
        for (int i = 0; i < 20; ++i) QTest::keyClick(view, Qt::Key_Plus);
        QVERIFY(view->Count() <= view->width());
        // The lower bound matters as much as the upper one: pressing the key again at the closest
        // zoom must not bring the count down to zero.
        QVERIFY(view->Count() >= 1);
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(view->Count(), std::int64_t(kDefaultPreviewSamples));
        // A dump that was not rendered shows none.
        dialog.ShowPreview(tools_->Player().Latest(), 3);
        QVERIFY(!view->HasSamples());
    }

    // One position reported by the sink has to reach four places: the player, the level meter, the
    // waveform in an open dialog and the scope. The scope is given its levels first, so that it
    // has a plot to draw the playhead on.
    void whilePlayingTheButtonStopsAndThePlayheadAndPeakMoveUntilTheEnd() {
        PlaceTone(window_->State());
        window_->SetModified(true);
        auto* action = window_->findChild<QAction*>(QStringLiteral("cmdPreview"));
        auto* status = window_->findChild<QLabel*>(QStringLiteral("lblPreviewStatus"));
        auto* meter = window_->findChild<LevelMeter*>(QStringLiteral("picPreviewLevel"));
        ScopeWindow& scope = tools_->Scope();
        scope.SetPatch(window_->State().Cells);
        scope.AddProbe(0, 1);
        QTRY_VERIFY(!scope.Plot().Levels(0).empty());
        QCOMPARE(action->text(), QStringLiteral("Preview"));

        action->trigger();
        QTRY_COMPARE(sink_->played.size(), std::size_t(1));
        QCOMPARE(action->text(), QStringLiteral("Stop"));
        // The module is named, not a file, which a preview never writes.
        QCOMPARE(status->text(),
                 QStringLiteral("Playing %1 (2.00 s).")
                     .arg(QString::fromStdString(ModuleName(window_->State().Cells, 5))));
        frmFileDump dialog(*services_, window_->State().Cells[5], window_.get());
        dialog.ShowPreview(tools_->Player().Latest(), 5);
        auto* view = dialog.findChild<WaveformView*>(QStringLiteral("picWaveform"));

        const std::vector<std::int16_t>& heard = *sink_->played[0];
        // Both positions lie inside the scope's span of 50 ms, which is 50 * 44100 / 1000 = 2205
        // samples. Beyond it the scope would have no place to show the playhead.
        for (const std::int64_t at : {1000, 1800}) {
            // Read before the sink moves, because the meter shows the peak of the stretch played
            // since the last position, not of the whole sound. In the second round that stretch is
            // samples 1000 to 1799, so a louder sample before 1000 must no longer count.
            const std::int64_t from = tools_->Player().Playhead();
            sink_->position = at;
            QTRY_COMPARE(tools_->Player().Playhead(), at);
            int peak = 0;
            for (std::int64_t j = from; j < at; ++j) peak = std::max(peak, std::abs(int(heard[j])));
            QCOMPARE(meter->Peak(), peak);
            QCOMPARE(view->Playhead(), at);
            QCOMPARE(scope.Plot().Playhead(), at);
            QVERIFY(view->PlayheadX() > 0);
            QVERIFY(scope.Plot().PlayheadX() > 0);  // within the first 50 ms, the scope's span
        }

        // Played to the end: the status goes, the button and the views are as before.
        sink_->Finish();
        QVERIFY(!tools_->Player().Active());
        QCOMPARE(status->text(), QString());
        QCOMPARE(action->text(), QStringLiteral("Preview"));
        QVERIFY(!action->isChecked());
        QCOMPARE(meter->Peak(), 0);
        QCOMPARE(view->Playhead(), std::int64_t(-1));
        QCOMPARE(scope.Plot().Playhead(), std::int64_t(-1));
    }

    void newAndOpenStopThePreviewAndClearItsStatus() {
        PlaceTone(window_->State());
        window_->SetModified(true);
        window_->SetModified(false);  // nothing to ask about on New
        // Switched on to make the test strict: with it, an edit would start a preview by itself,
        // so New and Open would be heard if either were taken for an edit.
        window_->findChild<QAction*>(QStringLiteral("mnuPreviewAfterEdits"))->setChecked(true);
        auto* status = window_->findChild<QLabel*>(QStringLiteral("lblPreviewStatus"));
        tools_->Player().Start(window_->State().Cells);
        QTRY_COMPARE(sink_->played.size(), std::size_t(1));
        QVERIFY(!status->text().isEmpty());

        window_->findChild<QAction*>(QStringLiteral("mnuFileNew"))->trigger();
        QVERIFY(!sink_->playing);
        QVERIFY(!tools_->Player().Active());
        QCOMPARE(status->text(), QString());
        // A patch replaced is not an edit to be played again.
        window_->OpenProjectPath(QStringLiteral(CORVANE_EXAMPLES_DIR "/bass-sweep.CVN"));
        QCOMPARE(window_->State().CurrentFile, std::string(CORVANE_EXAMPLES_DIR "/bass-sweep.CVN"));
        QTest::qWait(50);
        QCOMPARE(sink_->played.size(), std::size_t(1));
        QVERIFY(!tools_->Player().Active());
        QCOMPARE(status->text(), QString());
    }

    // Covers the two switches of the preview: Loop decides what happens when a sound ends, Play
    // after edits what happens when the patch changes while nothing plays. Each is stored as "1"
    // or "0" the moment it is toggled.
    void loopPlaysAgainAndPlayAfterEditsPlaysEachEdit() {
        PlaceTone(window_->State());
        window_->SetModified(true);
        auto* loop = window_->findChild<QAction*>(QStringLiteral("mnuPreviewLoop"));
        auto* afterEdits = window_->findChild<QAction*>(QStringLiteral("mnuPreviewAfterEdits"));
        loop->setChecked(true);
        QCOMPARE(GetIni("PreviewLoop"), std::string("1"));
        tools_->Player().Start(window_->State().Cells);
        QTRY_COMPARE(sink_->played.size(), std::size_t(1));
        sink_->Finish();
        QCOMPARE(sink_->played.size(), std::size_t(2));
        // Compares the pointers, not the samples: the loop must hand the same buffer to the sink
        // again, without a second render.
        QVERIFY(sink_->played[1] == sink_->played[0]);
        QVERIFY(tools_->Player().Active());
        // Switched off in the middle of a pass, the loop lets that pass run to its end and then
        // stops.
        loop->setChecked(false);
        sink_->Finish();
        QVERIFY(!tools_->Player().Active());
        QCOMPARE(GetIni("PreviewLoop"), std::string("0"));

        // Not playing, each edit plays the new sound.
        afterEdits->setChecked(true);
        QCOMPARE(GetIni("PreviewAfterEdits"), std::string("1"));
        window_->State().Cells[0].Params[kOscWaveform] = 2;
        window_->SetModified(true);
        QTRY_COMPARE(sink_->played.size(), std::size_t(3));
        QVERIFY(*sink_->played[2] ==
                EngineDumps(window_->State().Cells, kDefaultPreviewSamples)[0]);
        sink_->Finish();
        afterEdits->setChecked(false);
        window_->State().Cells[0].Params[kOscWaveform] = 1;
        window_->SetModified(true);
        // Nothing should happen here, so there is no condition to wait for; the pause runs the
        // event loop for a while, giving an unwanted render the chance to show up.
        QTest::qWait(50);
        QCOMPARE(sink_->played.size(), std::size_t(3));
    }

    void theBarAndTheDialogCountTheSamplesLimitedAtFullScale() {
        // The README's first example drives its filter beyond full scale.
        window_->OpenProjectPath(QStringLiteral(CORVANE_EXAMPLES_DIR "/bass-sweep.CVN"));
        const Patch& cells = window_->State().Cells;
        // Finds the File dump by its type, so the test does not depend on the cell it occupies in
        // the example. The check that there is exactly one makes played[0] certain to be its
        // sound.
        const std::vector<int> dumps = [&] {
            std::vector<int> found;
            for (int k = 0; k < kCellCount; ++k)
                if (cells[k].TypeCode == kFileDump) found.push_back(k);
            return found;
        }();
        QCOMPARE(dumps.size(), std::size_t(1));
        tools_->Player().Start(cells);
        QTRY_COMPARE(sink_->played.size(), std::size_t(1));
        // 3934 samples lie at full scale; of those, 2 are levels the filter reached exactly.
        const std::vector<std::int16_t>& heard = *sink_->played[0];
        QCOMPARE(FullScaleSamples(heard), std::int64_t(3934));
        auto* limited = window_->findChild<QLabel*>(QStringLiteral("lblPreviewLimited"));
        const QString name = QString::fromStdString(ModuleName(cells, dumps[0]));
        // The renderer's own count is wanted here: 3934 - 2 = 3932. Counting full-scale samples in
        // the finished sound would give 3934 and call two untouched samples limited.
        QCOMPARE(limited->toolTip(), name + QStringLiteral(": 3932 samples limited at full scale"));
        QCOMPARE(limited->text(), QStringLiteral("3932 limited"));

        frmFileDump dialog(*services_, cells[dumps[0]], window_.get());
        dialog.ShowPreview(tools_->Player().Latest(), dumps[0]);
        auto* summary = dialog.findChild<QLabel*>(QStringLiteral("lblWaveformSummary"));
        QVERIFY(summary->text().endsWith(QStringLiteral(", 3932 limited")));
        QCOMPARE(summary->toolTip(),
                 QStringLiteral("3932 samples limited at full scale by a filter"));
        // At the dialog's own size the whole line is shown.
        QVERIFY(summary->fontMetrics().horizontalAdvance(summary->text()) <= summary->width());
        // An edit makes the count one of another patch until it is rendered again.
        window_->State().Cells[dumps[0]].Params[kFileDumpFormat] = 1;
        window_->SetModified(true);
        // Cleared within SetModified, so the old count does not stand beside the changed patch
        // while a new render is on its way.
        QCOMPARE(limited->text(), QString());
    }

    // At the window's default width, while the README's example plays and clips, every part
    // of the bar is on the screen, whole, and nothing hides behind an overflow button.
    void atTheDefaultSizeTheWholeBarShowsWhilePlaying() {
        window_->OpenProjectPath(QStringLiteral(CORVANE_EXAMPLES_DIR "/bass-sweep.CVN"));
        tools_->Player().Start(window_->State().Cells);
        QTRY_COMPARE(sink_->played.size(), std::size_t(1));
        auto* status = window_->findChild<QLabel*>(QStringLiteral("lblPreviewStatus"));
        auto* limited = window_->findChild<QLabel*>(QStringLiteral("lblPreviewLimited"));
        QVERIFY(status->text().startsWith(QStringLiteral("Playing")));
        QTRY_VERIFY(!limited->text().isEmpty());
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // The test is about the smallest size the window's layout asks for, so it first makes sure
        // that the window really has that size and was not enlarged.
        QCOMPARE(window_->size(), window_->minimumSizeHint());
        const QRect inside = window_->rect();
        for (QToolBar* bar : {&tools_->Bar(), &tools_->StatusRow()}) {
            // This is the object name Qt gives the button that unfolds the items a tool bar has no
            // room for. The button may be absent or hidden; visible, it means that something did
            // not fit.
            auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            QVERIFY(!overflow || !overflow->isVisible());
            for (QAction* action : bar->actions()) {
                QWidget* shown = bar->widgetForAction(action);
                QVERIFY(shown && shown->isVisible());
                // Each widget's rectangle is relative to its parent, so it is moved into the
                // window's coordinates before being compared with the window's own.
                const QRect place(shown->mapTo(window_.get(), QPoint(0, 0)), shown->size());
                QVERIFY2(inside.contains(place), qPrintable(shown->objectName()));
            }
        }
        // Whole, once the row has been laid out again for the texts.
        for (QLabel* label : {status, limited})
            QTRY_VERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        QVERIFY(status->geometry().right() < limited->geometry().left());
    }

    // A slider moved in the oscillator's dialog, then Cancel or OK.
    void aDialogsSliderIsHeardAndSeenBeforeOkAndCancelPutsItBack_data() {
        // Qt Test runs the test below once per row, with init() and cleanup() around each run, so
        // Cancel and OK both start from a fresh window.
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }
    void aDialogsSliderIsHeardAndSeenBeforeOkAndCancelPutsItBack() {
        QFETCH(bool, ok);
        PlaceTone(window_->State());
        window_->SetModified(true);
        const Patch before = window_->State().Cells;
        ScopeWindow& scope = tools_->Scope();
        scope.SetPatch(before);
        scope.AddProbe(0, 1);
        scope.show();
        QTRY_VERIFY(!scope.Plot().Levels(0).empty());
        const std::vector<SignalLevel> scopeBefore = scope.Plot().Levels(0);
        tools_->Player().Start(before);
        QTRY_COMPARE(sink_->played.size(), std::size_t(1));

        // An octave up on the pitch slider, in steps as a drag makes them.
        Patch live = before;
        // Pitch is in cents, so 1200 is one octave. The slider gets there in 12 steps of 100, and
        // the last of them must leave exactly this level, or the comparison with the live patch
        // fails.
        live[0].InputLevel[1] = std::int16_t(before[0].InputLevel[1] + 1200);
        const auto heardLive = EngineDumps(live, kDefaultPreviewSamples)[0];
        // The scope's default span is 50 ms, or 2205 samples, and the request asks for the same
        // stretch and the same probe so that the levels can be compared one by one.
        PreviewRequest request{live, 2205, "", {{0, 1}}};
        const std::vector<SignalLevel> scopeLive = RenderPreview(request, nullptr).ProbeLevels[0];
        // The results are carried out in flags and checked after the dialog has closed: a QVERIFY
        // inside the lambda would return from the lambda alone, leaving the modal dialog open.
        bool heard = false, seen = false, drawn = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmOscillator*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* slider = dialog->findChild<QSlider*>(QStringLiteral("hsbInputSlider1"));
            // The event loop does not run between these steps, so they arrive as one burst, like a
            // fast drag. That is what the limit on the number of renders further down relies on.
            for (int step = 1; step <= 12; ++step)
                slider->setValue(before[0].InputLevel[1] + 100 * step);
            heard = QTest::qWaitFor(
                [&] { return sink_->playing && *sink_->played.back() == heardLive; }, 5000);
            seen = QTest::qWaitFor([&] { return scope.Plot().Levels(0) == scopeLive; }, 5000);
            // The File dump's dialog would draw the new render.
            drawn = tools_->Player().Latest() &&
                    *tools_->Player().Latest()->DumpSamples(5) == heardLive;
            if (ok)
                dialog->findChild<QPushButton*>(QStringLiteral("cmdOKButton"))->click();
            else
                dialog->reject();
        });
        window_->State().CurrentCell = 0;
        const std::size_t playedBefore = sink_->played.size();
        window_->OpenModuleDialog();
        QVERIFY(heard);
        QVERIFY(seen);
        QVERIFY(drawn);
        // The bursts of a drag come as a few renders, not one a step.
        QVERIFY(sink_->played.size() - playedBefore <= 3);
        if (!ok) {
            QVERIFY(SamePatch(window_->State().Cells, before));
            // The first sound played is that of the untouched patch, so Cancel has to end with
            // those samples again. It takes another render, hence the wait.
            QTRY_VERIFY(*sink_->played.back() == *sink_->played.front());
            QTRY_VERIFY(scope.Plot().Levels(0) == scopeBefore);
            return;
        }
        QVERIFY(SamePatch(window_->State().Cells, live));
        // Nothing is rendered again for the patch the dialog already sounded.
        const std::size_t played = sink_->played.size();
        QTest::qWait(50);
        QCOMPARE(sink_->played.size(), played);
        // One undo step puts everything back.
        window_->findChild<QAction*>(QStringLiteral("mnuEditUndo"))->trigger();
        // The twelve slider steps and OK together make a single entry for undo; otherwise one undo
        // would stop at a patch in between.
        QVERIFY(SamePatch(window_->State().Cells, before));
        QTRY_VERIFY(*sink_->played.back() == *sink_->played.front());
    }

    // A point of the envelope's graph dragged with the mouse, then Cancel or OK.
    void anEnvelopesDraggedPointIsSeenBeforeOkAndCancelPutsItBack_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }
    void anEnvelopesDraggedPointIsSeenBeforeOkAndCancelPutsItBack() {
        QFETCH(bool, ok);
        // A reference to the live patch, which follows the dialog's changes, while before is a
        // copy that stays as it was.
        Patch& cells = window_->State().Cells;
        PlaceModule(cells, 0, kEnvelopeGenerator);
        PlaceModule(cells, 1, kFileDump);
        cells[1].InputSource[1] = {0, 1};
        window_->SetModified(true);
        const Patch before = cells;
        ScopeWindow& scope = tools_->Scope();
        scope.SetPatch(before);
        scope.AddProbe(0, 1);
        scope.show();
        QTRY_VERIFY(!scope.Plot().Levels(0).empty());
        const std::vector<SignalLevel> scopeBefore = scope.Plot().Levels(0);

        Patch live;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmEnvelope*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* graph = dialog->findChild<EnvelopeGraph*>(QStringLiteral("picEnvGraph"));
            // Step 1's point up by 40 pixels, in moves as a hand makes them.
            const QPointF from = graph->PointOf(1);
            QTest::mousePress(graph, Qt::LeftButton, {}, from.toPoint());
            for (int part = 1; part <= 4; ++part) {
                // Built by hand so that the left button counts as held during the move. No button
                // caused the event, hence NoButton, and LeftButton is the held state. The y axis
                // points down, so subtracting 10, 20, 30 and 40 moves the point up, and the
                // release falls on the last of these places.
                QMouseEvent move(QEvent::MouseMove, from - QPointF(0, 10 * part),
                                 graph->mapToGlobal(from - QPointF(0, 10 * part)), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(graph, &move);
            }
            QTest::mouseRelease(graph, Qt::LeftButton, {}, (from - QPointF(0, 40)).toPoint());
            live = before;
            // The expected patch is taken from the dialog, since the level that 40 pixels stand
            // for depends on the height of the graph. That the level really rose is checked after
            // the dialog has closed.
            live[0] = dialog->Current();
            PreviewRequest request{live, 2205, "", {{0, 1}}};
            const auto scopeLive = RenderPreview(request, nullptr).ProbeLevels[0];
            // The first half guards the second: if the drag made no difference to the levels, a
            // scope that was not redrawn would pass as well.
            seen = scopeLive != scopeBefore &&
                   QTest::qWaitFor([&] { return scope.Plot().Levels(0) == scopeLive; }, 5000);
            if (ok)
                dialog->findChild<QPushButton*>(QStringLiteral("cmdOKButton"))->click();
            else
                dialog->reject();
        });
        window_->State().CurrentCell = 0;
        window_->OpenModuleDialog();
        QVERIFY(seen);
        QVERIFY(live[0].Params[kEnvStartLevel + 1] > before[0].Params[kEnvStartLevel + 1]);
        if (!ok) {
            QVERIFY(SamePatch(window_->State().Cells, before));
            QTRY_VERIFY(scope.Plot().Levels(0) == scopeBefore);
            return;
        }
        QVERIFY(SamePatch(window_->State().Cells, live));
        window_->findChild<QAction*>(QStringLiteral("mnuEditUndo"))->trigger();
        QVERIFY(SamePatch(window_->State().Cells, before));
        QTRY_VERIFY(scope.Plot().Levels(0) == scopeBefore);
    }

    void theScopeRedrawsAfterAnEdit() {
        PlaceTone(window_->State());
        window_->SetModified(true);
        window_->State().CurrentCell = 0;
        // Chooses the item in place of a user when the menu pops up, so it must be set before
        // ShowModifyMenu. The menu acts on CurrentCell, which is why that is set first too.
        services_->onPopup = ChooseItem(QStringLiteral("mnuModifyShowInScope"));
        window_->ShowModifyMenu();
        ScopeWindow& scope = tools_->Scope();
        QVERIFY(scope.isVisible());
        QCOMPARE(scope.Probe(0), (CellProbe{0, 1}));
        scope.AddProbe(0, 2);
        QTRY_VERIFY(!scope.Plot().Levels(1).empty());
        // The counter and the old levels are kept from before the edit, to show later both that
        // the scope was drawn again and that it shows something new.
        const int redraws = scope.Redraws();
        const std::vector<SignalLevel> before = scope.Plot().Levels(0);
        QCOMPARE(before.size(), std::size_t(50 * 44100 / 1000));

        // Probes are named by module and output; a screen reader meets named controls and
        // the plot in words.
        auto* probe1 = scope.findChild<QComboBox*>(QStringLiteral("cboScopeProbe1"));
        QCOMPARE(probe1->currentText(), QStringLiteral("Oscillator [1, 1]: Main output"));
        auto read = [](QWidget* widget, QAccessible::Text text) {
            return QAccessible::queryAccessibleInterface(widget)->text(text);
        };
        QCOMPARE(read(probe1, QAccessible::Name), QStringLiteral("Oscillator [1, 1]: Main output"));
        QCOMPARE(read(probe1, QAccessible::Description), QStringLiteral("Probe 1"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&scope)->role(), QAccessible::Window);
        QCOMPARE(
            read(scope.findChild<QSpinBox*>(QStringLiteral("txtScopeLength")), QAccessible::Name),
            QStringLiteral("Span length"));
        const QString summary = read(&scope.Plot(), QAccessible::Description);
        QVERIFY2(summary.startsWith(QStringLiteral("50.0 ms from 0.0 ms. Oscillator [1, 1]: "
                                                   "Main output: audio signal from ")),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("Oscillator [1, 1]: Sync output: control signal "
                                                 "from 0 to 12000, ")) &&
                     summary.contains(QStringLiteral(" rises to full scale.")),
                 qPrintable(summary));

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
        // A probe's levels start at the first sample, so the comparison renders 44100 + 441 =
        // 44541 samples and drops the first 44100. What is left is the span of 10 ms that begins
        // after one second.
        request.SampleCount = 44100 + 441;
        const PreviewResult later = RenderPreview(request, nullptr);
        QVERIFY(scope.Plot().Levels(0) ==
                std::vector<SignalLevel>(later.ProbeLevels[0].begin() + 44100,
                                         later.ProbeLevels[0].end()));

        // Each render is held whole from the first sample on: the span ends within the first
        // minute, whatever the boxes are given, and the window says so.
        auto* start = scope.findChild<QSpinBox*>(QStringLiteral("txtScopeStart"));
        auto* length = scope.findChild<QSpinBox*>(QStringLiteral("txtScopeLength"));
        // Both boxes at their maximum would reach past the first minute, so the scope has to
        // shorten the span. With the start back at 0 the full length of 10000 ms fits again.
        start->setValue(start->maximum());
        length->setValue(length->maximum());
        QVERIFY(scope.SpanEnd() <= kMaxPreviewSamples);
        start->setValue(0);
        length->setValue(length->maximum());
        QCOMPARE(length->value(), 10000);
        // Ten minutes in and ten seconds long lies wholly outside. The start is pulled back to the
        // last millisecond, 59999, which leaves a length of 1, and 59999 + 1 = 60000 ms is the
        // limit. One millisecond is 44.1 samples, of which 44 whole ones are drawn.
        scope.SetSpan(600 * 44100, 10 * 44100);
        QCOMPARE(start->value(), 59999);
        QCOMPARE(length->value(), 1);
        // A minute rendered sample by sample takes its time in a sanitised build under load.
        QTRY_COMPARE_WITH_TIMEOUT(scope.Plot().Levels(0).size(), std::size_t(44), 30000);
        QVERIFY(scope.SpanEnd() <= kMaxPreviewSamples);
        QVERIFY(scope.findChild<QLabel*>(QStringLiteral("lblScopeLimit"))->isVisible());
    }

  private:
    // Belongs to the window and is looked up again in init(); it must not be used once the window
    // is gone.
    PreviewTools* tools_ = nullptr;
    // Points to the sink made last by the function in init(), which belongs to the preview and not
    // to the test.
    RecordingAudioOut* sink_ = nullptr;
    // Empty for a sink that works; any other text is what the sink gives as its reason for having
    // no device.
    QString sinkProblem_;
};

// Supplies main() with an application object and runs the test slots. The moc file has to be
// included below because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(PreviewTest)
#include "preview_test.moc"

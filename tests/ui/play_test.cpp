// Play mode in the main window, with no sound server and no MIDI system (the test renders the
// audio blocks itself): the rows of the computer keyboard play notes only in play mode, repeats
// are ignored, the grid's keys stay the grid's, the on-screen keyboard plays with the mouse, and
// File > Render performance writes exactly what was heard.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <fstream>

#include "editor/live/live_synth.h"
#include "editor/model/play_keys.h"
#include "editor/ui/live_tools.h"
#include "editor/ui/piano_keys.h"
#include "editor/ui/preview_tools.h"
#include "expected_mix.h"
#include "ui_testing.h"

using namespace corvane;

class PlayTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qputenv("CORVANE_AUDIO", "none");
        qputenv("CORVANE_MIDI", "none");
    }
    void init() {
        SetUpBed();
        EditorHooks hooks;
        InstallPreviewHooks(hooks, [] { return std::make_unique<RecordingAudioOut>(); });
        InstallLiveHooks(hooks);
        window_ = StartedWindow(*services_, std::move(hooks));
        tools_ = LiveTools::Of(*window_);
        QVERIFY(tools_);
        cells_ = testing::ReadPatch(std::string(CORVANE_EXAMPLES_DIR) + "/bass-sweep.CVN");
        window_->State().Cells = cells_;
        tools_->PatchChanged(cells_);
    }
    void cleanup() {
        const QString unexpected = TearDownBed();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    void theRowsPlayInPlayModeAndTheRecordingRendersExactly() {
        QWidget* grid = window_->findChild<QWidget*>(QStringLiteral("picGrid"));
        QVERIFY(grid);
        // Out of play mode, Z plays nothing.
        QTest::keyClick(window_->focusWidget(), Qt::Key_Z);
        auto* play = window_->findChild<QAction*>(QStringLiteral("cmdPlay"));
        QVERIFY(play);
        play->trigger();
        QVERIFY(tools_->PlayMode());
        auto* status = window_->findChild<QLabel*>(QStringLiteral("lblPlayStatus"));
        QVERIFY(
            status->text().startsWith(QStringLiteral("No audio device: notes are not heard; "
                                                     "no MIDI system")));
        QTRY_VERIFY_WITH_TIMEOUT(tools_->SoundsReady(), 120000);  // slow under the sanitizers
        QVERIFY(!status->text().contains(QStringLiteral("preparing")));

        // Playing as the audio thread would: blocks between the keys.
        std::vector<std::int16_t> heard;
        auto render = [&](int frames) {
            std::vector<std::int16_t> block(static_cast<std::size_t>(frames));
            tools_->Synth().Render(block.data(), frames);
            heard.insert(heard.end(), block.begin(), block.end());
        };
        render(300);  // takes the sounds
        QWidget* focus = window_->focusWidget();
        QTest::keyPress(focus, Qt::Key_Z);
        QTest::keyPress(focus, Qt::Key_Z, Qt::NoModifier, -1);  // nothing: already held
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(focus, &repeat);  // a repeat starts nothing
        render(1000);
        QTest::keyPress(focus, Qt::Key_M);  // a note, not the grid's carry
        QVERIFY(window_->Keyboard().Carrying() == GridKeyboard::Carry::None);
        render(2000);
        QTest::keyRelease(focus, Qt::Key_Z);
        QTest::keyClick(focus, Qt::Key_PageUp);
        QCOMPARE(tools_->BaseNote(), kDefaultBaseNote + 12);
        QTest::keyPress(focus, Qt::Key_Q);  // middle C + 12 now
        render(1500);
        QTest::keyRelease(focus, Qt::Key_M);
        QTest::keyRelease(focus, Qt::Key_Q);
        // The on-screen keyboard, with the mouse.
        auto* piano = window_->findChild<PianoKeys*>(QStringLiteral("picPianoKeys"));
        QVERIFY(piano && piano->isVisible());
        QPoint firstKey(3, piano->height() - 3);
        QCOMPARE(piano->NoteAt(firstKey), kDefaultBaseNote + 12);
        QTest::mousePress(piano, Qt::LeftButton, {}, firstKey);
        render(700);
        QTest::mouseRelease(piano, Qt::LeftButton, {}, firstKey);
        render(800);

        const MidiPerformance played = tools_->Recording();
        const std::vector<std::pair<int, int>> expected{{0x90, 48}, {0x90, 59}, {0x80, 48},
                                                        {0x90, 72}, {0x80, 59}, {0x80, 72},
                                                        {0x90, 60}, {0x80, 60}};
        QCOMPARE(played.Events.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(int(played.Events[i].Bytes[0]), expected[i].first);
            QCOMPARE(int(played.Events[i].Bytes[1]), expected[i].second);
        }
        QCOMPARE(played.Events[1].Sample, 1000);
        QCOMPARE(played.Events.back().Sample, 1000 + 2000 + 1500 + 700);

        ScratchFolder folder;
        const std::string path = folder.Path().toStdString() + "/TAKE.WAV";
        std::string why;
        QVERIFY2(tools_->WritePerformance(path, why), why.c_str());
        std::ifstream in(path, std::ios::binary);
        const std::string wav{std::istreambuf_iterator<char>(in), {}};
        const std::vector<std::int16_t> rendered(
            reinterpret_cast<const std::int16_t*>(wav.data() + 44),
            reinterpret_cast<const std::int16_t*>(wav.data() + wav.size()));
        // What was heard from the first note on, and its last fade.
        const std::vector<std::int16_t> fromFirstNote(heard.begin() + 300, heard.end());
        QCOMPARE(rendered.size(), std::size_t(5200 + voices::kFadeSamples));
        QCOMPARE(
            testing::FirstDifference(
                rendered, std::vector<std::int16_t>(fromFirstNote.begin(),
                                                    fromFirstNote.begin() + long(rendered.size()))),
            -1L);
        const MidiFileResult notes = ReadMidiFile(folder.Path().toStdString() + "/TAKE.mid");
        QVERIFY2(notes.Ok, notes.Error.c_str());
        QVERIFY(notes.Performance.Events == played.Events);

        // Out of play mode the rows are the grid's again.
        play->trigger();
        QVERIFY(!tools_->PlayMode());
        QTest::keyClick(window_->focusWidget(), Qt::Key_Z);
        render(100);
        std::vector<TimedMidi> after;
        tools_->Synth().Collect(&after);
        QVERIFY(after.empty());
    }

  private:
    LiveTools* tools_ = nullptr;
    Patch cells_{};
};

QTEST_MAIN(PlayTest)
#include "play_test.moc"

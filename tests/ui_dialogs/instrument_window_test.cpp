// The Export instrument window: its choices reach the export, an existing folder is replaced only
// when the user says so, and Cancel stops the notes and leaves nothing behind.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <filesystem>

#include "editor/dialogs/instrument.h"
#include "editor/model/editor_state.h"
#include "testing.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// A sawtooth at C4 into a File dump in cell 5 and, in cell 2, a second File dump of nothing.
EditorState Organ() {
    EditorState state;
    state.Cells = EmptyPatch();
    PlaceModule(state.Cells, 0, kOscillator);
    // Sets the level of the oscillator's input 1, which together with the connection below makes
    // cell 5 the dump that has a sound.
    state.Cells[0].InputLevel[1] = 6000;
    PlaceModule(state.Cells, 2, kFileDump);
    state.Cells[2].SampleFileName = "SILENCE.WAV";
    PlaceModule(state.Cells, 5, kFileDump);
    state.Cells[5].SampleFileName = "ORGAN.WAV";
    state.Cells[5].Identifier = "Organ out";
    // MakeConnection takes both ends from the state, so they have to be set before the call.
    state.PendingSource = {0, 1};
    state.PendingDestination = {5, 1};
    MakeConnection(state);
    state.CurrentFile = "/songs/organ.CVN";
    return state;
}

// Lists folders as well as files, with paths relative to the given folder. The order of a
// directory iterator is unspecified, so the names are sorted before they are compared.
QStringList Entries(const QString& folder) {
    QStringList names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder.toStdString()))
        names << QString::fromStdString(
            std::filesystem::relative(e.path(), folder.toStdString()).string());
    names.sort();
    return names;
}

void Choose(QComboBox* list, int data) {
    // Selects by the value stored with an entry, not by its position or text. A value that is not
    // in the list gives -1, which clears the selection.
    list->setCurrentIndex(list->findData(data));
}

}  // namespace

// Export only starts the work and returns whether it did; the Ended signal reports the end. Each
// test therefore creates its signal spy before it starts an export.
class InstrumentWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void ExportsWhatIsChosen();
    void CancelLeavesNothing();
};

void InstrumentWindowTest::ExportsWhatIsChosen() {
    ScriptedPlatform platform;
    QTemporaryDir scratch;
    const QString folder = scratch.path() + "/organ";
    // The preview bar plays cell 5: the window starts with it, though cell 2 comes first.
    frmInstrument window(platform, Organ(), 5, nullptr);
    QVERIFY(ShowActive(window));
    auto* dumps = Child<QComboBox>(&window, "cboDump");
    // Both File dumps are offered, including the one with nothing connected.
    QCOMPARE(dumps->count(), 2);
    QCOMPARE(dumps->currentData().toInt(), 5);
    QVERIFY(dumps->currentText().contains("Organ out"));
    QCOMPARE(Child<QComboBox>(&window, "cboLowKey")->currentText(), QString("C1 (24)"));
    QCOMPARE(Child<QComboBox>(&window, "cboHighKey")->currentText(), QString("C7 (96)"));
    QCOMPARE(Child<QComboBox>(&window, "cboStep")->currentText(), QString("Every third"));
    QCOMPARE(Child<QLineEdit>(&window, "txtLength")->text(), QString("2"));
    QVERIFY(Child<QLineEdit>(&window, "txtFolder")->text().endsWith("ORGAN"));

    Child<QLineEdit>(&window, "txtFolder")->setText(folder);
    Child<QLineEdit>(&window, "txtLength")->setText("0.1");
    Choose(Child<QComboBox>(&window, "cboLowKey"), 60);
    // With keys 60 to 64 and a step of 4 exactly two notes are made, 60 and 64.
    Choose(Child<QComboBox>(&window, "cboHighKey"), 64);
    Choose(Child<QComboBox>(&window, "cboStep"), 4);
    QSignalSpy ended(&window, &frmInstrument::Ended);
    QTest::mouseClick(Child<QPushButton>(&window, "cmdExportButton"), Qt::LeftButton);
    QVERIFY(ended.wait(60000));
    QCOMPARE(Child<QLabel>(&window, "lblResult")->text(),
             QString("2 notes written into %1: 1 loop, 1 are one-shots.").arg(folder));
    QCOMPARE(window.windowTitle(), QString("Export instrument - finished"));
    const QString report = Child<QPlainTextEdit>(&window, "txtReport")->toPlainText();
    // Each note covers the keys nearest to it: the border between 60 and 64 lies after 62, the
    // lowest note reaches down to 0 and the highest up to 127.
    QVERIFY2(report.contains("ORGAN_060_C4.wav: keys 0 ... 62, loops from sample 8 to 2705"),
             qPrintable(report));
    QVERIFY2(report.contains("ORGAN_064_E4.wav: keys 63 ... 127, one-shot"), qPrintable(report));
    // Kept so that the listing after the answer No can be compared with it.
    const QStringList written = Entries(scratch.path());
    QCOMPARE(written, QStringList({"organ", "organ/ORGAN.sf2", "organ/ORGAN.sfz",
                                   "organ/ORGAN_060_C4.wav", "organ/ORGAN_064_E4.wav"}));

    // The folder exists now: No leaves it as it is, Yes replaces it.
    Choose(Child<QComboBox>(&window, "cboStep"), 12);
    platform.yesNo = {false};
    // After No the export does not start, so there is no Ended signal to wait for.
    QVERIFY(!window.Export());
    QCOMPARE(platform.questions.last(), folder + " exists. Replace it and all it holds?");
    QCOMPARE(Entries(scratch.path()), written);
    platform.yesNo = {true};
    QVERIFY(window.Export());
    QVERIFY(ended.wait(60000));
    // A step of 12 from 60 passes the high key 64, so one note is left. The file for key 64 is
    // gone, which shows that the old folder was replaced and not just written over.
    QCOMPARE(Entries(scratch.path()), QStringList({"organ", "organ/ORGAN.sf2", "organ/ORGAN.sfz",
                                                   "organ/ORGAN_060_C4.wav"}));

    Child<QLineEdit>(&window, "txtLength")->setText("soon");
    // A length that is not a number is refused before anything starts.
    QVERIFY(!window.Export());
    QCOMPARE(platform.errors.last(), QString("Invalid number entered"));
    QVERIFY(platform.unexpected.isEmpty());
}

void InstrumentWindowTest::CancelLeavesNothing() {
    ScriptedPlatform platform;
    QTemporaryDir scratch;
    // No cell has the index -1, so the window opens without a File dump asked for by the caller.
    frmInstrument window(platform, Organ(), -1, nullptr);
    QVERIFY(ShowActive(window));
    Child<QLineEdit>(&window, "txtFolder")->setText(scratch.path() + "/organ");
    // Together with a step of 1 over the default keys 24 to 96 this makes 73 long notes, enough
    // work for the export to be still running when Cancel is clicked.
    Child<QLineEdit>(&window, "txtLength")->setText("30");
    Choose(Child<QComboBox>(&window, "cboStep"), 1);
    QSignalSpy ended(&window, &frmInstrument::Ended);
    QVERIFY(window.Export());
    QVERIFY(window.Running());
    QTest::mouseClick(Child<QPushButton>(&window, "cmdCancelButton"), Qt::LeftButton);
    QVERIFY(window.isVisible());  // Cancel stops the export; the window stays to say so
    // The click only asks the export to stop; the end is reported later through the event loop,
    // and the title and result are read after that.
    QVERIFY(ended.wait(60000));
    QCOMPARE(window.windowTitle(), QString("Export instrument - cancelled"));
    QCOMPARE(Child<QLabel>(&window, "lblResult")->text(),
             QString("Cancelled: nothing was written."));
    // Not even the folder for the instrument is left.
    QVERIFY(Entries(scratch.path()).isEmpty());
    // With no export running the same button closes the window.
    QTest::mouseClick(Child<QPushButton>(&window, "cmdCancelButton"), Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

// The test needs real widgets, so the main made here creates the application object before it runs
// the tests.
QTEST_MAIN(InstrumentWindowTest)
#include "instrument_window_test.moc"

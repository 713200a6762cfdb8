// The validation report window: the report of the patch, read-only but selectable.
#include "editor/dialogs/validate.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "testing.h"

using namespace corvane;
using namespace corvane::testing;

// Builds small patches, opens the report window on each and compares its text box with the exact
// report expected. One test is driven by a table of patches and reports; the other sends keys and
// clicks to a single window and ends by closing it.
class ValidateTest : public QObject {
    Q_OBJECT

  private slots:
    void Reports_data();
    void Reports();
    void ReadOnlyButSelectable();
};

void ValidateTest::Reports_data() {
    QTest::addColumn<int>("oscillatorCell");
    QTest::addColumn<bool>("fileDump");
    QTest::addColumn<QString>("report");
    QTest::newRow("empty patch") << -1 << false << "WARNING: No File Dump module detected";
    QTest::newRow("single File dump") << -1 << true << "No problems detected.";
    // Cells count from 0 and the report from 1, row first: cell 2 is [ 1, 3], and cell 7, five
    // further on, is [ 2, 3].
    QTest::newRow("unconnected LFO")
        << 2 << true << "WARNING: Module [ 1, 3] (LFO) has no outputs connected";
    QTest::newRow("both, File dump first")
        << 7 << false
        << "WARNING: No File Dump module detected\n"
           "WARNING: Module [ 2, 3] (LFO) has no outputs connected";
}

void ValidateTest::Reports() {
    ScriptedPlatform messages;
    QFETCH(int, oscillatorCell);
    QFETCH(bool, fileDump);
    QFETCH(QString, report);
    Patch cells = EmptyPatch();
    // A cell of -1 means the patch gets no oscillator.
    if (oscillatorCell >= 0) {
        PlaceModule(cells, oscillatorCell, kOscillator);
        cells[oscillatorCell].Identifier = "LFO";
    }
    // Cell 9 is used by no oscillator row, so the two modules never overwrite each other.
    if (fileDump) PlaceModule(cells, 9, kFileDump);
    frmValidate dialog(messages, cells);
    QCOMPARE(dialog.windowTitle(), QString("Validation report"));
    QCOMPARE(Child<QPlainTextEdit>(&dialog, "txtValidationWarnings")->toPlainText(), report);
}

void ValidateTest::ReadOnlyButSelectable() {
    ScriptedPlatform messages;
    Patch cells = EmptyPatch();
    frmValidate dialog(messages, cells);
    // The focus check below needs an active window, since a widget has no keyboard focus in an
    // inactive one.
    QVERIFY(ShowActive(dialog));
    auto* box = Child<QPlainTextEdit>(&dialog, "txtValidationWarnings");
    QVERIFY(box->hasFocus());
    QTest::keyClicks(box, "xyz");
    QCOMPARE(box->toPlainText(), QString("WARNING: No File Dump module detected"));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // Qt's selectedText() separates paragraphs with U+2029 rather than a newline, so this equality
    // relies on the report being a single line.
    QCOMPARE(box->textCursor().selectedText(), box->toPlainText());
    // A short report needs no scroll bar; the heading is shown whole.
    QVERIFY(!box->horizontalScrollBar()->isVisible());
    auto* heading = Child<QLabel>(&dialog, "Label1");
    QVERIFY(heading->width() >= heading->sizeHint().width());
    QVERIFY(heading->geometry().right() < dialog.width());
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdHelpButton"), Qt::LeftButton);
    QCOMPARE(messages.helpTopics, std::vector<int>{32});
    // RETURN in the report reaches the default button.
    box->setFocus();
    // The key goes to the text box, not the button, so the dialog is accepted only if the
    // read-only box lets Return through.
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(ValidateTest)
#include "validate_test.moc"

// The envelope dialog: step navigation and count limits, level and duration editing, the total
// length, and OK and Cancel.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "editor/dialogs/envelope.h"
#include "testing.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

CellRecord Envelope(int stepCount) {
    CellRecord cell = TheDefaultCells()[kEnvelopeGenerator];
    cell.Params[kEnvStepCount] = static_cast<std::int16_t>(stepCount);
    return cell;
}

void Click(QWidget* dialog, const char* button) {
    QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
}

QString Label(QWidget* dialog, const char* name) {
    return Child<QLabel>(dialog, name)->text();
}

}  // namespace

class EnvelopeDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void OpensAtStepZero();
    void NavigationAndCountLimits();
    void LessStepsMovesTheCurrentStep();
    void DurationBox_data();
    void DurationBox();
    void LevelsInAnyUnit();
    void TotalLength();
    void OkStoresEveryStep();
};

void EnvelopeDialogTest::OpensAtStepZero() {
    ScriptedPlatform messages;
    CellRecord cell = Envelope(3);
    cell.Params[kEnvStartLevel] = -6000;
    frmEnvelope dialog(messages, cell);
    QCOMPARE(dialog.windowTitle(), QString("Envelope generator"));
    QCOMPARE(Label(&dialog, "lblStepNumber"), QString("0"));
    QCOMPARE(Label(&dialog, "lblNumberOfSteps"), QString("3"));
    QCOMPARE(Label(&dialog, "Label1"), QString("Current"));
    QCOMPARE(Label(&dialog, "lblInputAssertion1"), QString("Not present"));
    auto* time = Child<QLineEdit>(&dialog, "txtTimeValue");
    QVERIFY(!time->isEnabled());
    QVERIFY(time->text().isEmpty());
    QVERIFY(!Child<QSlider>(&dialog, "hsbTimeSlider")->isEnabled());
    // Default unit position 8 of all ten units is volts.
    auto* units = Child<QComboBox>(&dialog, "cboLevelUnits");
    QCOMPARE(units->count(), 10);
    QCOMPARE(units->currentText(), QString("volts"));
    QCOMPARE(Child<QLineEdit>(&dialog, "txtLevelValue")->text(), QString("-6"));
    auto* level = Child<QSlider>(&dialog, "vsbLevelSlider");
    QCOMPARE(level->orientation(), Qt::Vertical);
    QCOMPARE(level->maximum(), 12000);  // at the top
    QCOMPARE(level->pageStep(), 100);
}

void EnvelopeDialogTest::NavigationAndCountLimits() {
    ScriptedPlatform messages;
    frmEnvelope one(messages, Envelope(1));
    Click(&one, "cmdLessSteps");
    QCOMPARE(one.Steps().StepCount, 1);
    Click(&one, "cmdDownOne");
    QCOMPARE(one.Steps().CurrentStep, 0);
    Click(&one, "cmdUpOne");
    Click(&one, "cmdUpOne");
    QCOMPARE(one.Steps().CurrentStep, 1);
    QCOMPARE(Label(&one, "lblStepNumber"), QString("1"));
    QVERIFY(Child<QLineEdit>(&one, "txtTimeValue")->isEnabled());
    QCOMPARE(Child<QLineEdit>(&one, "txtTimeValue")->text().trimmed(), QString("0.1"));

    frmEnvelope eight(messages, Envelope(8));
    Click(&eight, "cmdMoreSteps");
    QCOMPARE(eight.Steps().StepCount, 8);
    QCOMPARE(Label(&eight, "lblNumberOfSteps"), QString("8"));
    Click(&eight, "cmdLessSteps");
    Click(&eight, "cmdMoreSteps");
    Click(&eight, "cmdMoreSteps");
    QCOMPARE(Label(&eight, "lblNumberOfSteps"), QString("8"));
}

void EnvelopeDialogTest::LessStepsMovesTheCurrentStep() {
    ScriptedPlatform messages;
    frmEnvelope dialog(messages, Envelope(5));
    for (int i = 0; i < 5; ++i) Click(&dialog, "cmdUpOne");
    QCOMPARE(dialog.Steps().CurrentStep, 5);
    Click(&dialog, "cmdLessSteps");
    QCOMPARE(dialog.Steps().StepCount, 4);
    QCOMPARE(dialog.Steps().CurrentStep, 4);
    QCOMPARE(Label(&dialog, "lblStepNumber"), QString("4"));
}

void EnvelopeDialogTest::DurationBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0 is the shortest step") << "0" << 1 << "0.001";
    QTest::newRow("20 is limited to 12") << "20" << 12000 << "12";
    QTest::newRow("fraction") << " 0.25 " << 250 << "0.25";
    QTest::newRow("half a millisecond to even") << "0.0025" << 2 << "0.002";
}

void EnvelopeDialogTest::DurationBox() {
    QFETCH(QString, typed);
    QFETCH(int, milliseconds);
    QFETCH(QString, shown);
    ScriptedPlatform messages;
    frmEnvelope dialog(messages, Envelope(2));
    Click(&dialog, "cmdUpOne");
    Click(&dialog, "cmdUpOne");
    auto* box = Child<QLineEdit>(&dialog, "txtTimeValue");
    box->setText(typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(dialog.Steps().StepTime[2], milliseconds);
    QCOMPARE(Child<QSlider>(&dialog, "hsbTimeSlider")->value(), milliseconds);
    QCOMPARE(box->text().trimmed(), shown);
    QCOMPARE(dialog.Steps().StepTime[1], 100);
    QVERIFY(messages.errors.empty());
}

void EnvelopeDialogTest::LevelsInAnyUnit() {
    ScriptedPlatform messages;
    frmEnvelope dialog(messages, Envelope(2));
    QVERIFY(ShowActive(dialog));
    Click(&dialog, "cmdUpOne");
    auto* units = Child<QComboBox>(&dialog, "cboLevelUnits");
    auto* box = Child<QLineEdit>(&dialog, "txtLevelValue");
    units->setCurrentIndex(units->findText("msec"));
    box->setText("20000");
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(dialog.Steps().StepLevel[1], 12000);
    box->setText("-20000");
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(dialog.Steps().StepLevel[1], -12000);
    QCOMPARE(box->text(), QString("-12000"));
    QCOMPARE(dialog.Steps().StepLevel[0], 0);

    box->setFocus();
    box->setText("abc");
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(messages.errors, QStringList{"Invalid number entered"});
    QVERIFY(box->hasFocus());
    QCOMPARE(dialog.Steps().StepLevel[1], -12000);
    // Leaving the box while it still holds no number is refused again.
    auto* time = Child<QLineEdit>(&dialog, "txtTimeValue");
    time->setFocus();
    QCOMPARE(messages.errors.size(), qsizetype(2));
    QVERIFY(box->hasFocus());
    box->setText("-12");

    time->setFocus();
    time->setText("x");
    QTest::keyClick(time, Qt::Key_Return);
    QCOMPARE(messages.errors.size(), qsizetype(3));
    QVERIFY(time->hasFocus());
    QCOMPARE(dialog.Steps().StepTime[1], 100);
    QVERIFY(dialog.isVisible());
}

void EnvelopeDialogTest::TotalLength() {
    ScriptedPlatform messages;
    CellRecord cell = Envelope(3);
    cell.Params[kEnvFirstTime + 2] = 800;
    frmEnvelope dialog(messages, cell);
    QCOMPARE(Label(&dialog, "lblTotalLength").trimmed(), QString("1"));
    Click(&dialog, "cmdMoreSteps");
    QCOMPARE(Label(&dialog, "lblTotalLength").trimmed(), QString("1.1"));
    Click(&dialog, "cmdUpOne");
    Child<QSlider>(&dialog, "hsbTimeSlider")->setValue(1100);
    QCOMPARE(Label(&dialog, "lblTotalLength").trimmed(), QString("2.1"));
    QCOMPARE(Child<QLineEdit>(&dialog, "txtTimeValue")->text().trimmed(), QString("1.1"));
}

void EnvelopeDialogTest::OkStoresEveryStep() {
    ScriptedPlatform messages;
    const CellRecord original = Envelope(2);
    for (bool ok : {true, false}) {
        frmEnvelope dialog(messages, original);
        Child<QSlider>(&dialog, "vsbLevelSlider")->setValue(3000);  // starting level
        Click(&dialog, "cmdUpOne");
        Child<QSlider>(&dialog, "vsbLevelSlider")->setValue(-4000);
        Child<QSlider>(&dialog, "hsbTimeSlider")->setValue(2500);
        Click(&dialog, "cmdLessSteps");
        Child<QComboBox>(&dialog, "cboLevelUnits")->setCurrentIndex(2);
        Child<QLineEdit>(&dialog, "txtModuleIdentifier")->setText(" env ");
        if (!ok) {
            Click(&dialog, "cmdCancelButton");
            QVERIFY(dialog.Result().SameContents(original));
            continue;
        }
        Click(&dialog, "cmdOKButton");
        const CellRecord& cell = dialog.Result();
        QCOMPARE(cell.Identifier, std::string("env"));
        QCOMPARE(int(cell.Params[kEnvStartLevel]), 3000);
        QCOMPARE(int(cell.Params[kEnvStartLevel + 1]), -4000);
        QCOMPARE(int(cell.Params[kEnvFirstTime]), 2500);
        QCOMPARE(int(cell.Params[kEnvFirstTime + 1]), 100);  // beyond the count, still kept
        QCOMPARE(int(cell.Params[kEnvStepCount]), 1);
        QCOMPARE(int(cell.Params[kEnvLevelUnit]), 2);
    }
}

QTEST_MAIN(EnvelopeDialogTest)
#include "envelope_dialog_test.moc"

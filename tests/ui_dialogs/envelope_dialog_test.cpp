// The envelope dialog: step navigation and count limits, level and duration editing, dragging
// the graph's points, the total length, and OK and Cancel.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <cmath>

#include "editor/dialogs/envelope.h"
#include "editor/model/number_text.h"
#include "editor/model/units.h"
#include "testing.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Drives the envelope dialog through its buttons, boxes, sliders and graph, then checks the steps
// it holds, what the controls show and the resulting cell. Envelope supplies the input: the
// default cell with a chosen step count. Step n keeps its level at kEnvStartLevel + n and its
// duration at kEnvFirstTime + n - 1, as step 0 is the starting level and has no duration. Click,
// Mouse and DragPoint send their events directly to the widgets, so only the test about focus
// calls ShowActive.
CellRecord Envelope(int stepCount) {
    CellRecord cell = TheDefaultCells()[kEnvelopeGenerator];
    cell.Params[kEnvStepCount] = static_cast<std::int16_t>(stepCount);
    return cell;
}

// Sends a press and release to the button instead of calling its handler, so a disabled button
// ignores it. The limit tests therefore pass whether a limit disables the button or the handler
// refuses.
void Click(QWidget* dialog, const char* button) {
    QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
}

QString Label(QWidget* dialog, const char* name) {
    return Child<QLabel>(dialog, name)->text();
}

// The position is in the widget's own coordinates. held is the state after the event, so a press
// and a move pass LeftButton and a release NoButton. sendEvent returns once the widget has handled
// the event, which lets a test check the result at once.
void Mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Takes step's point on the graph and moves it by offset (pixels), in a few moves as a hand
// does, then lets go.
void DragPoint(frmEnvelope& dialog, int step, QPointF offset) {
    auto* graph = Child<EnvelopeGraph>(&dialog, "picEnvGraph");
    // Just beside the point: a press need not hit it exactly.
    const QPointF from = graph->PointOf(step) + QPointF(2, -1);
    Mouse(graph, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The moves are all measured from the press, not from where the point has got to. An offset of
    // (30, -40) gives moves of (7.5, -10), (15, -20), (22.5, -30) and (30, -40).
    for (int part = 1; part <= 4; ++part)
        Mouse(graph, QEvent::MouseMove, from + offset * part / 4.0, Qt::LeftButton);
    Mouse(graph, QEvent::MouseButtonRelease, from + offset, Qt::NoButton);
}

// Levels one pixel of the graph stands for, and milliseconds at the opening width.
double LevelsPerPixel(frmEnvelope& dialog) {
    return 25000.0 / Child<EnvelopeGraph>(&dialog, "picEnvGraph")->height();
}
// Has to be called before a drag: TotalTime includes the duration that the drag changes, so a
// later call would give another scale than the one the graph opened with. Three default steps of
// 100 ms make it 300.
double MillisecondsPerPixel(frmEnvelope& dialog) {
    return dialog.Steps().TotalTime() /
           (Child<EnvelopeGraph>(&dialog, "picEnvGraph")->width() - 50.0 / 15.0);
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
    void DraggingAPointEditsItsStep();
    void DraggedPointsStopAtTheLimits();
    void DragThenOkOrCancel();
    void InvalidNumberSaysWhatTheFieldTakes();
};

void EnvelopeDialogTest::OpensAtStepZero() {
    ScriptedPlatform messages;
    CellRecord cell = Envelope(3);
    // Stored levels are thousandths of a volt, so -6000 must read as -6 in the level box.
    cell.Params[kEnvStartLevel] = -6000;
    frmEnvelope dialog(messages, cell);
    QCOMPARE(dialog.windowTitle(), QString("Envelope generator"));
    QCOMPARE(Label(&dialog, "lblStepNumber"), QString("0"));
    QCOMPARE(Label(&dialog, "lblNumberOfSteps"), QString("3"));
    QCOMPARE(Label(&dialog, "Label1"), QString("Current"));
    QCOMPARE(Label(&dialog, "lblInputAssertion1"), QString("Not present"));
    auto* time = Child<QLineEdit>(&dialog, "txtTimeValue");
    // Step 0 is only a level, so both duration controls are off and the box is empty instead of
    // showing 0.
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

// The count stays between 1 and 8, and the current step between 0 and the count. A click that
// would pass a limit changes neither.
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
    // From 8 down to 7, back to 8, then refused: the limit also holds after the count has changed.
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
    // Step 5 is both the last and the current one. Removing it must pull the current step back to
    // 4, or the dialog would go on editing a step outside the count.
    Click(&dialog, "cmdLessSteps");
    QCOMPARE(dialog.Steps().StepCount, 4);
    QCOMPARE(dialog.Steps().CurrentStep, 4);
    QCOMPARE(Label(&dialog, "lblStepNumber"), QString("4"));
}

// The text shown afterwards comes from the stored value and not from the typing, so 20 turns into
// 12.
void EnvelopeDialogTest::DurationBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0 is the shortest step") << "0" << 1 << "0.001";
    QTest::newRow("20 is limited to 12") << "20" << 12000 << "12";
    QTest::newRow("fraction") << " 0.25 " << 250 << "0.25";
    // 0.0025 s is 2.5 ms, midway between two whole values. Rounding to even gives 2; rounding
    // halves up would give 3 and show 0.003.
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
    // Step 1 keeps its default 100 ms, as only the current step may change. A value out of range
    // is limited without a message.
    QCOMPARE(dialog.Steps().StepTime[1], 100);
    QVERIFY(messages.errors.empty());
}

void EnvelopeDialogTest::LevelsInAnyUnit() {
    ScriptedPlatform messages;
    frmEnvelope dialog(messages, Envelope(2));
    // Focus can only be checked in a window that is shown and active, and this test relies on the
    // box keeping it after a refusal.
    QVERIFY(ShowActive(dialog));
    Click(&dialog, "cmdUpOne");
    auto* units = Child<QComboBox>(&dialog, "cboLevelUnits");
    auto* box = Child<QLineEdit>(&dialog, "txtLevelValue");
    units->setCurrentIndex(units->findText("msec"));
    box->setText("20000");
    QTest::keyClick(box, Qt::Key_Return);
    // In msec one unit is one level, so 20000 is beyond the limit and is cut to 12000.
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
    // The box needs a valid number before the focus moves on, otherwise one more refusal would
    // upset the count of three errors below.
    box->setText("-12");

    time->setFocus();
    time->setText("x");
    QTest::keyClick(time, Qt::Key_Return);
    QCOMPARE(messages.errors.size(), qsizetype(3));
    QVERIFY(time->hasFocus());
    QCOMPARE(dialog.Steps().StepTime[1], 100);
    // Return must be used up by the box: in a QDialog it could otherwise press the default button
    // and close the dialog.
    QVERIFY(dialog.isVisible());
}

void EnvelopeDialogTest::TotalLength() {
    ScriptedPlatform messages;
    CellRecord cell = Envelope(3);
    // Index 2 is step 3, so the total is 100 + 100 + 800 = 1000 ms, shown as 1. The added fourth
    // step brings its 100 ms, and step 1 then goes from 100 to 1100, which makes 2100 ms.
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
        // Drops step 2 from the count but not from the cell, which is why its duration is still
        // checked after OK.
        Click(&dialog, "cmdLessSteps");
        // Picks another unit for display only: the levels expected below stay 3000 and -4000.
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

void EnvelopeDialogTest::DraggingAPointEditsItsStep() {
    ScriptedPlatform messages;
    frmEnvelope dialog(messages, Envelope(3));
    QSignalSpy edited(&dialog, &ModuleDialog::Edited);
    const double levels = LevelsPerPixel(dialog);
    const double milliseconds = MillisecondsPerPixel(dialog);
    // Step 2 (0 V after 200 ms) up by 40 pixels and later by 30.
    DragPoint(dialog, 2, QPointF(30, -40));
    QCOMPARE(dialog.Steps().CurrentStep, 2);
    QCOMPARE(Label(&dialog, "lblStepNumber"), QString("2"));
    const int level = dialog.Steps().StepLevel[2];
    const int time = dialog.Steps().StepTime[2];
    // y grows downwards, so -40 pixels raise the level from 0. One pixel of tolerance covers
    // rounding, yet the press lies 2 pixels beside the point, so the time check would fail if the
    // point jumped to the pointer instead of moving by the offset.
    QVERIFY(std::abs(level - 40 * levels) <= levels);
    QVERIFY(std::abs(time - (100 + 30 * milliseconds)) <= milliseconds);
    // The step's controls show what the drag made; the other steps are as they were.
    QCOMPARE(Child<QSlider>(&dialog, "vsbLevelSlider")->value(), level);
    QCOMPARE(Child<QLineEdit>(&dialog, "txtLevelValue")->text(),
             QString::fromStdString(DecimalText(LevelToUnit(level, "volts"))));
    QCOMPARE(Child<QSlider>(&dialog, "hsbTimeSlider")->value(), time);
    QCOMPARE(Child<QLineEdit>(&dialog, "txtTimeValue")->text().trimmed(),
             QString::fromStdString(std::string(TrimBlanks(DecimalText(time / 1000.0)))));
    QCOMPARE(Label(&dialog, "lblTotalLength").trimmed(),
             QString::fromStdString(std::string(TrimBlanks(DecimalText((200 + time) / 1000.0)))));
    QCOMPARE(dialog.Steps().StepLevel[1], 0);
    QCOMPARE(dialog.Steps().StepTime[1], 100);
    QCOMPARE(dialog.Steps().StepTime[3], 100);
    // The views of the patch are told, as for any other change in the dialog.
    QVERIFY(edited.wait(1000));
    QCOMPARE(dialog.Current().Params[kEnvStartLevel + 2], level);
    QCOMPARE(dialog.Current().Params[kEnvFirstTime + 1], time);

    // The starting level has no duration: sideways does nothing, up and down sets the level.
    DragPoint(dialog, 0, QPointF(40, 20));
    QCOMPARE(dialog.Steps().CurrentStep, 0);
    QVERIFY(std::abs(dialog.Steps().StepLevel[0] + 20 * levels) <= levels);
    QCOMPARE(dialog.Steps().StepTime[2], time);
    QVERIFY(Child<QLineEdit>(&dialog, "txtTimeValue")->text().isEmpty());
    // A press away from every point takes nothing.
    const CellRecord before = dialog.Current();
    auto* graph = Child<EnvelopeGraph>(&dialog, "picEnvGraph");
    const QPointF away = graph->PointOf(1) + QPointF(0, 30);
    Mouse(graph, QEvent::MouseButtonPress, away, Qt::LeftButton);
    Mouse(graph, QEvent::MouseMove, away + QPointF(10, 10), Qt::LeftButton);
    Mouse(graph, QEvent::MouseButtonRelease, away + QPointF(10, 10), Qt::NoButton);
    QCOMPARE(dialog.Steps().CurrentStep, 0);
    QVERIFY(dialog.Current().SameContents(before));
}

void EnvelopeDialogTest::DraggedPointsStopAtTheLimits() {
    struct Case {
        const char* name;
        QPointF offset;
        int level, time;
    };
    // The offsets only need to overshoot. A short step makes each pixel worth little time: at 0.25
    // ms a pixel, for example, 60000 pixels add 15000 ms, enough to pass 12000.
    for (const Case& c : {Case{"up and left", {-2000, -2000}, 12000, 1},
                          Case{"down and right", {60000, 2000}, -12000, 12000}}) {
        ScriptedPlatform messages;
        frmEnvelope dialog(messages, Envelope(1));
        DragPoint(dialog, 1, c.offset);
        QVERIFY2(dialog.Steps().StepLevel[1] == c.level, c.name);
        QVERIFY2(dialog.Steps().StepTime[1] == c.time, c.name);
        QVERIFY2(Child<QLineEdit>(&dialog, "txtTimeValue")->text().trimmed() ==
                     QString::fromStdString(std::string(TrimBlanks(DecimalText(c.time / 1000.0)))),
                 c.name);
    }
}

void EnvelopeDialogTest::DragThenOkOrCancel() {
    const CellRecord original = Envelope(2);
    for (bool ok : {true, false}) {
        ScriptedPlatform messages;
        frmEnvelope dialog(messages, original);
        DragPoint(dialog, 1, QPointF(20, -30));
        const int level = dialog.Steps().StepLevel[1];
        const int time = dialog.Steps().StepTime[1];
        // Makes sure that the drag changed both values; otherwise Cancel giving the original back
        // would prove nothing.
        QVERIFY(level > 0 && time > 100);
        Click(&dialog, ok ? "cmdOKButton" : "cmdCancelButton");
        if (!ok) {
            QVERIFY(dialog.Result().SameContents(original));
            continue;
        }
        QCOMPARE(int(dialog.Result().Params[kEnvStartLevel + 1]), level);
        QCOMPARE(int(dialog.Result().Params[kEnvFirstTime]), time);
    }
}

// Below "Invalid number entered", the field that refused the text and what it takes, in the
// unit chosen.
void EnvelopeDialogTest::InvalidNumberSaysWhatTheFieldTakes() {
    struct Case {
        int step;
        const char* box;
        const char* unit;  // of the level, or nullptr
        const char* detail;
    };
    // The same stored limits are worded in the unit chosen: -12000 to 12000 is -12 to 12 volts or
    // -100 to 100 percent, and 1 to 12000 ms is 0.001 to 12 seconds.
    const Case cases[] = {
        {0, "txtLevelValue", "volts", "Starting level: a number from -12 to 12 volts"},
        {2, "txtLevelValue", "percent", "Step 2 level: a number from -100 to 100 percent"},
        {2, "txtLevelValue", "zeta", "Step 2 level: a number from 0 to 4 zeta"},
        {1, "txtTimeValue", nullptr, "Step 1 duration: a number from 0.001 to 12 seconds"},
    };
    for (const Case& c : cases) {
        ScriptedPlatform messages;
        frmEnvelope dialog(messages, Envelope(2));
        for (int i = 0; i < c.step; ++i) Click(&dialog, "cmdUpOne");
        if (c.unit) {
            auto* units = Child<QComboBox>(&dialog, "cboLevelUnits");
            units->setCurrentIndex(units->findText(c.unit));
        }
        auto* box = Child<QLineEdit>(&dialog, c.box);
        // A comma is no decimal sign here, so the text must be refused as a whole and not read as
        // 1 or 1.5.
        box->setText("1,5");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(messages.errors, QStringList{"Invalid number entered"});
        QCOMPARE(messages.errorDetails, QStringList{c.detail});
    }
}

QTEST_MAIN(EnvelopeDialogTest)
#include "envelope_dialog_test.moc"

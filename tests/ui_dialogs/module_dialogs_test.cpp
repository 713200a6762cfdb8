// The oscillator, low-pass and File dump dialogs: loading a cell, value rows in their units,
// typed values, wired inputs, OK and Cancel, the file name filter and the Play button.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/filedump.h"
#include "editor/dialogs/lowpass.h"
#include "editor/dialogs/oscillat.h"
#include "editor/model/settings.h"
#include "editor/model/units.h"
#include "editor/preview_ui/waveform_view.h"
#include "testing.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Returns a copy of the default cell, so a test can change its fields and leave the shared
// defaults as they were for the next test.
CellRecord Module(int typeCode) {
    return TheDefaultCells()[typeCode];
}

// The value boxes put a space before the number (" 60"), so most comparisons strip it and look at
// the number alone.
QString Trimmed(QLineEdit* box) {
    return box->text().trimmed();
}

// Builds the object name under which a row's widget is found: "txtInputValue" and 4 give
// "txtInputValue4".
QString Indexed(const char* name, int slot) {
    return QString("%1%2").arg(name).arg(slot);
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the test of the same name. Most tests drive the dialog through its child widgets, found by
// object name, so renaming a widget in a dialog breaks them.
class ModuleDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void OscillatorOpensWithTheCell();
    void OkWritesBackCancelDoesNot();
    void TypedValues_data();
    void TypedValues();
    void NotesAreShownAndSemitonesStored();
    void ChangingTheUnitKeepsTheLevel();
    void InvalidNumberKeepsTheFocus();
    void OkAfterAnInvalidNumberKeepsTheDialogOpen();
    void InvalidNumberSaysWhatTheFieldTakes_data();
    void InvalidNumberSaysWhatTheFieldTakes();
    void WiredInputShowsExternal();
    void UnknownUnitShowsTheLevelInTheFirstUnit();
    void TabSelectsClickDoesNot();
    void LowPassRows();
    void FileNameFilter();
    void PlayButtonFollowsTheFile();
    void WaveformOfTheLastRenderWithoutAPreview();
    void EndlessSampleFilesAreNeitherReadWholeNorWaitedOn();
};

void ModuleDialogsTest::OscillatorOpensWithTheCell() {
    ScriptedPlatform messages;
    CellRecord cell = Module(kOscillator);
    cell.Identifier = "LFO";
    cell.Params[kOscWaveform] = 2;
    cell.Params[kOscBipolar] = 0;
    frmOscillator dialog(messages, cell);
    QCOMPARE(dialog.windowTitle(), QString("Oscillator"));
    // The divisions give 408 by 346 pixels.
    QCOMPARE(dialog.size(), QSize(6120 / 15, 5190 / 15));
    QCOMPARE(Child<QLineEdit>(&dialog, "txtModuleIdentifier")->text(), QString("LFO"));
    QCOMPARE(Child<QComboBox>(&dialog, "cboOscType")->currentText(), QString("Triangle wave"));
    QVERIFY(!Child<QCheckBox>(&dialog, "chkIsBipolar")->isChecked());
    // Default levels 6000, 0, 0, 6000 in semitones, semitones, semitones, percent.
    const char* texts[] = {"", "60", "0", "0", "50"};
    // Entry 0 is a filler so that the slot number, which starts at 1, indexes both arrays
    // directly. A semitone is 100 levels, so 6000 reads 60; percent is taken of the full 12000, so
    // the same 6000 reads 50.
    const char* units[] = {"", "semitones", "semitones", "semitones", "percent"};
    for (int slot = 1; slot <= 4; ++slot) {
        QCOMPARE(Trimmed(Child<QLineEdit>(&dialog, qPrintable(Indexed("txtInputValue", slot)))),
                 QString(texts[slot]));
        QCOMPARE(
            Child<QComboBox>(&dialog, qPrintable(Indexed("cboInputUnits", slot)))->currentText(),
            QString(units[slot]));
    }
    // The four units, then notes; each says in its tooltip what it means.
    auto* frequencyUnits = Child<QComboBox>(&dialog, "cboInputUnits1");
    QCOMPARE(frequencyUnits->count(), 5);
    QCOMPARE(frequencyUnits->itemText(4), QString("notes"));
    for (int n = 0; n < frequencyUnits->count(); ++n)
        QVERIFY(!frequencyUnits->itemData(n, Qt::ToolTipRole).toString().isEmpty());
    // Freq mod 1 has a shorter list than Frequency, so an index into one row's units must not be
    // carried over to another row. Look units up by text where the row can vary.
    QCOMPARE(Child<QComboBox>(&dialog, "cboInputUnits2")->count(), 3);
    // A modulation input runs below zero, unlike Frequency, whose levels start at 0.
    QCOMPARE(Child<QSlider>(&dialog, "hsbInputSlider2")->minimum(), -12000);
    QCOMPARE(Child<QLabel>(&dialog, "lblInputName3")->text(), QString("Freq mod 2"));
    QCOMPARE(Child<QLabel>(&dialog, "lblInputAssertion5")->text(), QString("Not present"));
    QCOMPARE(Child<QLabel>(&dialog, "lblOutputName2")->text(), QString("Sync output"));
    // Input 5 can be wired but has no level to type: its row has a label that tells whether a wire
    // is there, and no value box.
    QVERIFY(!dialog.findChild<QLineEdit*>("txtInputValue5"));
    QCOMPARE(Child<QPushButton>(&dialog, "cmdOKButton")->geometry(), QRect(328, 232, 65, 25));
}

void ModuleDialogsTest::OkWritesBackCancelDoesNot() {
    ScriptedPlatform messages;
    const CellRecord original = Module(kOscillator);
    // Both passes make the same edits and differ in the button pressed at the end, so any
    // difference in the cell comes from that button.
    for (bool ok : {true, false}) {
        CellRecord cell = original;
        EditorState state;
        // OpenModuleDialog blocks until the dialog closes, so the edits are queued beforehand and
        // run from the dialog's own event loop, where it is the active modal widget.
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<frmOscillator*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The spaces around the name are there to be stripped: the cell must end up with "Bass
            // osc".
            Child<QLineEdit>(dialog, "txtModuleIdentifier")->setText("  Bass osc ");
            Child<QComboBox>(dialog, "cboOscType")->setCurrentIndex(3);
            Child<QCheckBox>(dialog, "chkIsBipolar")->setChecked(false);
            Child<QComboBox>(dialog, "cboInputUnits1")->setCurrentIndex(0);  // fast Hz
            // The unit was chosen before the number is typed, because the unit decides how 440 is
            // read.
            auto* box = Child<QLineEdit>(dialog, "txtInputValue1");
            box->setText("440");
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY(dialog->isVisible());  // RETURN applies and does not close
            // Input 4 is changed through its slider and input 1 through its text, so both ways of
            // setting a level are carried to the cell.
            Child<QSlider>(dialog, "hsbInputSlider4")->setValue(3000);
            QTest::mouseClick(Child<QPushButton>(dialog, ok ? "cmdOKButton" : "cmdCancelButton"),
                              Qt::LeftButton);
        });
        QCOMPARE(OpenModuleDialog(messages, nullptr, cell, 0, state, nullptr), ok);
        if (!ok) {
            // The number had already been applied inside the dialog by RETURN, yet Cancel must
            // leave the caller's cell untouched in every field.
            QVERIFY(cell.SameContents(original));
            continue;
        }
        QCOMPARE(cell.Identifier, std::string("Bass osc"));
        QCOMPARE(int(cell.Params[kOscWaveform]), 3);
        QCOMPARE(int(cell.Params[kOscBipolar]), 0);
        // Level 0 is 8.176 Hz and each 1200 levels double the frequency. 440 Hz is 5.75 doublings
        // above that, and 5.75 * 1200 = 6900.
        QCOMPARE(int(cell.InputLevel[1]), 6900);
        QCOMPARE(int(cell.InputUnit[1]), 0);
        QCOMPARE(int(cell.InputLevel[4]), 3000);
        // The input without a value box must keep the level it came with.
        QCOMPARE(int(cell.InputLevel[5]), int(original.InputLevel[5]));
    }
    QVERIFY(messages.errors.empty());
}

// Each row types a text into one input in a given unit. "level" is what the slider must then hold,
// and "shown" is the text the box is rewritten to, which differs from the typed text when the
// value was limited or rounded.
void ModuleDialogsTest::TypedValues_data() {
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("shown");
    QTest::newRow("440 fast Hz") << 1 << 1 << "fast Hz"
                                 << "440" << 6900 << "440";
    // Frequency ends at 12000, so a larger value is brought back to the limit and the box shows
    // the limit. This is not treated as an invalid number.
    QTest::newRow("20000 units limited") << 1 << 1 << "units"
                                         << "20000" << 12000 << "12000";
    // A volt is 1000 levels: 15 volts would be 15000, which is cut to 12000 and shown as 12.
    QTest::newRow("15 volts limited") << 1 << 1 << "volts"
                                      << "15" << 12000 << "12";
    // -5 semitones would be -500, below Frequency's lower limit of 0. The next row types the same
    // text on an input that reaches -12000, where -500 stands.
    QTest::newRow("-5 semitones on Frequency") << 1 << 1 << "semitones"
                                               << "-5" << 0 << "0";
    QTest::newRow("-5 semitones on Freq mod 1") << 1 << 2 << "semitones"
                                                << "-5" << -500 << "-5";
    // 1.234 * 100 = 123.4, rounded to the whole level 123. The box then shows the stored 1.23, and
    // the spaces around the typed number do no harm.
    QTest::newRow("1.234 semitones rounded") << 1 << 3 << "semitones"
                                             << " 1.234 " << 123 << "1.23";
    // The conversion from Hz takes a logarithm, which 0 does not have. The result is the small
    // level 8 and no error: 8.176 * 2^(8/1200) is about 8.214.
    QTest::newRow("0 fast Hz has no logarithm") << 1 << 1 << "fast Hz"
                                                << "0" << 8 << "8.214";
    // Zeta runs from 0 to 2 on this input, so 1 is the middle of the range.
    QTest::newRow("zeta 1 on Resonance") << 5 << 5 << "zeta"
                                         << "1" << 6000 << "1";
    // 25 percent of 12000 is 3000.
    QTest::newRow("percent on Pulse width") << 1 << 4 << "percent"
                                            << "25" << 3000 << "25";
}

void ModuleDialogsTest::TypedValues() {
    QFETCH(int, typeCode);
    QFETCH(int, slot);
    QFETCH(QString, unit);
    QFETCH(QString, typed);
    QFETCH(int, level);
    QFETCH(QString, shown);
    ScriptedPlatform messages;
    const CellRecord cell = Module(typeCode);
    // Held by the base class so that rows for both dialogs share the steps below.
    std::unique_ptr<ModuleDialog> dialog;
    if (typeCode == kOscillator)
        dialog = std::make_unique<frmOscillator>(messages, cell);
    else
        dialog = std::make_unique<frmLowPass>(messages, cell);
    auto* units = Child<QComboBox>(dialog.get(), qPrintable(Indexed("cboInputUnits", slot)));
    const int position = units->findText(unit);
    // findText gives -1 for a unit the row lacks. Passing that on would clear the combo box and
    // make the test fail later with a less telling message.
    QVERIFY(position >= 0);
    // Choosing a unit rewrites the text of the box, so it has to come before the typed text is
    // set.
    units->setCurrentIndex(position);
    auto* box = Child<QLineEdit>(dialog.get(), qPrintable(Indexed("txtInputValue", slot)));
    box->setText(typed);
    QTest::keyClick(box, Qt::Key_Return);
    // The slider holds the level itself, while the box holds that level as text in the current
    // unit.
    QCOMPARE(Child<QSlider>(dialog.get(), qPrintable(Indexed("hsbInputSlider", slot)))->value(),
             level);
    QCOMPARE(Trimmed(box), shown);
    QVERIFY(messages.errors.empty());
}

void ModuleDialogsTest::NotesAreShownAndSemitonesStored() {
    ScriptedPlatform messages;
    // Whether notes are shown is kept in the settings, so this test needs settings of its own.
    TempSettings settings;
    CellRecord cell = Module(kLowPassFilter);
    cell.InputLevel[2] = 6900;
    cell.InputUnit[2] = 0;  // fast Hz
    {
        frmLowPass dialog(messages, cell);
        auto* units = Child<QComboBox>(&dialog, "cboInputUnits2");
        units->setCurrentIndex(4);
        // Qt emits activated when a user picks an entry but not for setCurrentIndex, so it is
        // emitted by hand. Without it the dialog would see a change of index and no choice by the
        // user.
        emit units->activated(4);  // as a user's choice
        QCOMPARE(Trimmed(Child<QLineEdit>(&dialog, "txtInputValue2")), QString("A4"));
        dialog.accept();
        // The result goes back into the cell so that the next dialog opens on what this one
        // stored.
        cell = dialog.Result();
    }
    // Showing a level as a note changes its text and not its value: 6900 is 69 semitones, which is
    // A4.
    QCOMPARE(int(cell.InputLevel[2]), 6900);
    QCOMPARE(int(cell.InputUnit[2]), 1);  // semitones, a unit every reader of projects knows
    QCOMPARE(GetIni(kShowNotesKey), std::string("yes"));
    {
        frmLowPass dialog(messages, cell);
        // The cell itself says semitones; it is the saved setting that turns the display into
        // notes.
        QCOMPARE(Child<QComboBox>(&dialog, "cboInputUnits2")->currentText(), QString("notes"));
        auto* box = Child<QLineEdit>(&dialog, "txtInputValue2");
        box->setText("C#3 +12c");
        QTest::keyClick(box, Qt::Key_Return);
        // A4 is 69 semitones, so C#3, 20 semitones lower, is 49, or 4900. The 12 cents add 12
        // levels, since a cent is one level.
        QCOMPARE(Child<QSlider>(&dialog, "hsbInputSlider2")->value(), 4912);
        // Semitones chosen by hand are shown as semitones from then on.
        auto* units = Child<QComboBox>(&dialog, "cboInputUnits2");
        units->setCurrentIndex(1);
        emit units->activated(1);
        QCOMPARE(Trimmed(box), QString("49.12"));
    }
    // The dialog above was closed without OK, so the choice of display is saved without waiting
    // for OK, unlike the cell's values.
    QCOMPARE(GetIni(kShowNotesKey), std::string("no"));
    frmLowPass dialog(messages, cell);
    QCOMPARE(Child<QComboBox>(&dialog, "cboInputUnits2")->currentText(), QString("semitones"));
}

void ModuleDialogsTest::ChangingTheUnitKeepsTheLevel() {
    ScriptedPlatform messages;
    frmOscillator dialog(messages, Module(kOscillator));
    auto* units = Child<QComboBox>(&dialog, "cboInputUnits1");
    auto* box = Child<QLineEdit>(&dialog, "txtInputValue1");
    auto* slider = Child<QSlider>(&dialog, "hsbInputSlider1");
    // 6000 levels at 1000 to the volt are 6 volts. Going to volts and back must bring the same
    // text and level, or merely looking at another unit would alter the sound.
    units->setCurrentIndex(units->findText("volts"));
    QCOMPARE(Trimmed(box), QString("6"));
    units->setCurrentIndex(units->findText("semitones"));
    QCOMPARE(Trimmed(box), QString("60"));
    QCOMPARE(slider->value(), 6000);
    // The slider's trough moves by a semitone, and every move redoes the text.
    QCOMPARE(slider->pageStep(), 100);
    // One page step adds 100, from 6000 to 6100, and the box must follow to 61.
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(Trimmed(box), QString("61"));
}

void ModuleDialogsTest::InvalidNumberKeepsTheFocus() {
    ScriptedPlatform messages;
    frmOscillator dialog(messages, Module(kOscillator));
    // Qt gives keyboard focus to widgets in the active window, so the dialog has to be shown and
    // active before the focus checks mean anything.
    QVERIFY(ShowActive(dialog));
    auto* box = Child<QLineEdit>(&dialog, "txtInputValue1");
    auto* slider = Child<QSlider>(&dialog, "hsbInputSlider1");
    box->setFocus(Qt::TabFocusReason);
    box->setText("abc");
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(messages.errors, QStringList{"Invalid number entered"});
    QVERIFY(box->hasFocus());
    // A refused text leaves the level as it was; 6000 is the default.
    QCOMPARE(slider->value(), 6000);
    QVERIFY(dialog.isVisible());

    // Leaving the box is refused the same way; a valid value then goes through on leaving.
    Child<QLineEdit>(&dialog, "txtInputValue2")->setFocus(Qt::TabFocusReason);
    // The count rises from one to two because RETURN and leaving the box are separate attempts,
    // each answered with its own message.
    QCOMPARE(messages.errors.size(), qsizetype(2));
    QVERIFY(box->hasFocus());
    box->setText("48");
    Child<QLineEdit>(&dialog, "txtInputValue2")->setFocus(Qt::TabFocusReason);
    QCOMPARE(messages.errors.size(), qsizetype(2));
    QCOMPARE(slider->value(), 4800);
}

// The limits in each detail are the input's lowest and highest level converted to the unit in use,
// so the same input gives a different sentence when its unit changes.
void ModuleDialogsTest::InvalidNumberSaysWhatTheFieldTakes_data() {
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("detail");
    // Levels 0 and 12000 are ten doublings apart: 8.176 * 1024 comes to about 8372.
    QTest::newRow("Frequency") << int(kOscillator) << 1 << "fast Hz"
                               << "Frequency: a number from 8.176 to 8372.018 fast Hz";
    // -12000 to 12000 levels at 100 to the semitone.
    QTest::newRow("Freq mod 1") << int(kOscillator) << 2 << "semitones"
                                << "Freq mod 1: a number from -120 to 120 semitones";
    QTest::newRow("Pulse width") << int(kOscillator) << 4 << "units"
                                 << "Pulse width: a number from 0 to 12000 units";
    QTest::newRow("Resonance") << int(kLowPassFilter) << 5 << "zeta"
                               << "Resonance: a number from 0 to 2 zeta";
}

void ModuleDialogsTest::InvalidNumberSaysWhatTheFieldTakes() {
    QFETCH(int, typeCode);
    QFETCH(int, slot);
    QFETCH(QString, unit);
    QFETCH(QString, detail);
    ScriptedPlatform messages;
    std::unique_ptr<QDialog> dialog;
    if (typeCode == kOscillator)
        dialog = std::make_unique<frmOscillator>(messages, Module(kOscillator));
    else
        dialog = std::make_unique<frmLowPass>(messages, Module(kLowPassFilter));
    auto* units = dialog->findChild<QComboBox*>(Indexed("cboInputUnits", slot));
    units->setCurrentIndex(units->findText(unit));
    auto* box = dialog->findChild<QLineEdit*>(Indexed("txtInputValue", slot));
    // The text begins with a good number, so it shows that the whole text has to parse and that a
    // leading 12 is not accepted on its own.
    box->setText("12..5");
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(messages.errors, QStringList{"Invalid number entered"});
    // The detail travels apart from the short error text, which is the same for every field.
    QCOMPARE(messages.errorDetails, QStringList{detail});
}

void ModuleDialogsTest::OkAfterAnInvalidNumberKeepsTheDialogOpen() {
    ScriptedPlatform messages;
    CellRecord cell = Module(kOscillator);
    EditorState state;
    // Queued before the blocking call below, as the steps need the modal dialog to be up. The
    // lambda has to end by closing the dialog, or that call would not return.
    QTimer::singleShot(0, [&messages] {
        auto* dialog = qobject_cast<frmOscillator*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Clicking OK after an invalid entry is a matter of focus, so the window must be active
        // first.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto* box = Child<QLineEdit>(dialog, "txtInputValue1");
        auto* ok = Child<QPushButton>(dialog, "cmdOKButton");
        box->setFocus(Qt::TabFocusReason);
        box->setText("abc");
        QTest::mouseClick(ok, Qt::LeftButton);
        // The click takes the user away from the box and asks to close at the same time, yet the
        // list must hold a single error.
        QCOMPARE(messages.errors, QStringList{"Invalid number entered"});
        QVERIFY(dialog->isVisible());
        QVERIFY(box->hasFocus());
        box->setText("48");
        // With a valid number in the box the same click applies it and closes the dialog: 48
        // semitones become level 4800.
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QVERIFY(OpenModuleDialog(messages, nullptr, cell, 0, state, nullptr));
    QCOMPARE(int(cell.InputLevel[1]), 4800);
    QCOMPARE(messages.errors.size(), qsizetype(1));
}

void ModuleDialogsTest::WiredInputShowsExternal() {
    ScriptedPlatform messages;
    CellRecord cell = Module(kOscillator);
    cell.InputSource[1] = SourceRef{3, 1};
    cell.InputSource[5] = SourceRef{4, 2};
    // An unusual level, so that a reset to the default 6000 or to 0 would show up at the end.
    cell.InputLevel[1] = 1234;
    frmOscillator dialog(messages, cell);
    auto* box = Child<QLineEdit>(&dialog, "txtInputValue1");
    // The box holds a word in place of a number while the input is wired. OK must not try to read
    // it as a value.
    QCOMPARE(box->text(), QString("External"));
    QVERIFY(!box->isEnabled());
    QVERIFY(!Child<QSlider>(&dialog, "hsbInputSlider1")->isEnabled());
    QVERIFY(!Child<QComboBox>(&dialog, "cboInputUnits1")->isEnabled());
    QVERIFY(Child<QLineEdit>(&dialog, "txtInputValue2")->isEnabled());
    QCOMPARE(Child<QLabel>(&dialog, "lblInputAssertion5")->text(), QString("Present"));
    dialog.accept();
    // The level under the wire survives OK, so it is still there if the wire is later removed.
    QCOMPARE(int(dialog.Result().InputLevel[1]), 1234);
    QVERIFY(dialog.Result().InputSource[1] == (SourceRef{3, 1}));
}

// A project from elsewhere may hold a unit the input does not have: the level stays, shown and
// saved in the first unit, and the dialog says so.
void ModuleDialogsTest::UnknownUnitShowsTheLevelInTheFirstUnit() {
    // One unit just past the list, one below zero and the largest a 16-bit field holds, so both
    // ends of the range check are covered.
    for (const int unit : {32767, -1, 7}) {
        ScriptedPlatform messages;
        CellRecord cell = Module(kOscillator);
        cell.InputLevel[1] = 6900;
        cell.InputUnit[1] = static_cast<std::int16_t>(unit);
        frmOscillator dialog(messages, cell);
        auto* units = Child<QComboBox>(&dialog, "cboInputUnits1");
        QCOMPARE(units->currentIndex(), 0);
        // Compared without trimming, so the leading space counts too. The expected text is made
        // from the lower limit, the upper limit and the level.
        QCOMPARE(Child<QLineEdit>(&dialog, "txtInputValue1")->text(),
                 QString::fromStdString(RefreshValueText({0, 12000, 6900}, "fast Hz")));
        QVERIFY(ShowActive(dialog));
        // Polled, because the notice may arrive through the event loop after the dialog has been
        // shown.
        QTRY_COMPARE(messages.notices,
                     QStringList{QString("Frequency: unit %1 is not one of its units. Its level "
                                         "is kept and shown in fast Hz.")
                                     .arg(unit)});
        dialog.accept();
        QCOMPARE(int(dialog.Result().InputLevel[1]), 6900);
        // The unknown unit is replaced by 0 when saved, while the level is kept as it was; it is
        // not converted.
        QCOMPARE(int(dialog.Result().InputUnit[1]), 0);
    }
}

void ModuleDialogsTest::TabSelectsClickDoesNot() {
    ScriptedPlatform messages;
    frmOscillator dialog(messages, Module(kOscillator));
    QVERIFY(ShowActive(dialog));
    auto* box = Child<QLineEdit>(&dialog, "txtInputValue1");
    QCOMPARE(box->text(), QString(" 60"));
    box->setFocus(Qt::TabFocusReason);
    // The selection leaves out the leading space, so typing replaces just the number.
    QCOMPARE(box->selectedText(), QString("60"));
    // Takes the focus away first, so that the click below brings it back by mouse and not by Tab.
    Child<QLineEdit>(&dialog, "txtModuleIdentifier")->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QVERIFY(box->hasFocus());
    // A click places the cursor and selects nothing, so the user can edit within the number.
    QCOMPARE(box->selectedText(), QString());
}

void ModuleDialogsTest::LowPassRows() {
    ScriptedPlatform messages;
    CellRecord cell = Module(kLowPassFilter);
    cell.InputSource[1] = SourceRef{0, 1};
    frmLowPass dialog(messages, cell);
    QCOMPARE(dialog.windowTitle(), QString("Low-pass filter"));
    QCOMPARE(Child<QLabel>(&dialog, "lblInputAssertion1")->text(), QString("Present"));
    // The default level of this input is the upper limit, shown here in Hz.
    QCOMPARE(Trimmed(Child<QLineEdit>(&dialog, "txtInputValue2")), QString("8372.018"));
    QCOMPARE(Trimmed(Child<QLineEdit>(&dialog, "txtInputValue5")), QString("1"));
    QCOMPARE(Child<QComboBox>(&dialog, "cboInputUnits5")->currentText(), QString("zeta"));
    QVERIFY(!dialog.findChild<QLabel*>("lblOutputName2"));
}

void ModuleDialogsTest::FileNameFilter() {
    ScriptedPlatform messages;
    TempSettings settings;
    frmFileDump dialog(messages, Module(kFileDump));
    QVERIFY(ShowActive(dialog));
    auto* box = Child<QLineEdit>(&dialog, "txtFileName");
    QCOMPARE(box->text(), QString("SOUND.WAV"));
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, "sound.wav");
    QCOMPARE(box->text(), QString("SOUND.WAV"));
    // The second dot, the hyphen and the space are refused one by one; the letter is put in upper
    // case, and the underscore and the digit pass.
    QTest::keyClicks(box, ".- x_1");
    QCOMPARE(box->text(), QString("SOUND.WAVX_1"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QString("SOUND.WAVX_"));
    // A typed "." is judged against the whole box, also when it would replace the selected
    // dot; the refused key leaves the selection, which Delete then removes.
    box->setText("A.B");
    // Selects ".B", from position 1 for two characters.
    box->setSelection(1, 2);
    QTest::keyClick(box, '.');
    QCOMPARE(box->text(), QString("A.B"));
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), QString("A"));
    // The box no longer holds a dot, so the same key is now accepted.
    QTest::keyClick(box, '.');
    QCOMPARE(box->text(), QString("A."));
    // Pasted text goes through the same filter, character by character.
    box->clear();
    box->insert("my take.2.wav");
    // The space and the second dot are dropped while everything else is kept, so a paste with bad
    // characters is cleaned and not refused as a whole.
    QCOMPARE(box->text(), QString("MYTAKE.2WAV"));
    box->setCursorPosition(2);
    box->insert("é/.z");
    // Inserted after "MY", only the z gets through: the accented letter and the slash are not
    // allowed, and the box already holds a dot.
    QCOMPARE(box->text(), QString("MYZTAKE.2WAV"));

    Child<QComboBox>(&dialog, "cboFileType")->setCurrentIndex(1);
    Child<QLineEdit>(&dialog, "txtModuleIdentifier")->setText(" out ");
    dialog.accept();
    QCOMPARE(dialog.Result().SampleFileName, std::string("MYZTAKE.2WAV"));
    QCOMPARE(int(dialog.Result().Params[kFileDumpFormat]), 1);
    QCOMPARE(dialog.Result().Identifier, std::string("out"));
}

void ModuleDialogsTest::PlayButtonFollowsTheFile() {
    TempSettings settings;
    settings.MakeSampleFile("TAKE1.WAV");
    ScriptedPlatform messages;
    frmFileDump dialog(messages, Module(kFileDump));
    QCOMPARE(Child<QLabel>(&dialog, "lblInputAssertion1")->text(), QString("Not present"));
    auto* play = Child<QPushButton>(&dialog, "cmdPlaySample");
    auto* box = Child<QLineEdit>(&dialog, "txtFileName");
    QVERIFY(!play->isEnabled());  // SOUND.WAV was never generated
    box->setText("TAKE1.WAV");
    // The button is judged again on each change of the name, by whether that file exists in the
    // sample folder.
    QVERIFY(play->isEnabled());
    QCOMPARE(dialog.SamplePath(), settings.SampleDirectory() + "/TAKE1.WAV");
    box->clear();
    // An empty name disables the button, although the sample folder itself exists.
    QVERIFY(!play->isEnabled());
    box->setText("TAKE1.WAV");
    // The command "true" ends at once with success, so no sound is needed. The variable is removed
    // right after the click to keep it from reaching later tests.
    qputenv("CORVANE_PLAYER", "true");
    QTest::mouseClick(play, Qt::LeftButton);
    qunsetenv("CORVANE_PLAYER");
    QCOMPARE(messages.notices,
             QStringList{"Playing sample file TAKE1.WAV\nClick OK to resume editing"});
}

// Before any preview, the dialog draws the file the last render wrote, as the file holds it.
void ModuleDialogsTest::WaveformOfTheLastRenderWithoutAPreview() {
    TempSettings settings;
    ScriptedPlatform messages;
    // The length is given because the bytes include zeros, at which a plain C string would end.
    const std::string raw("\x10\x00\xf0\xff\xff\x7f\x00\x80", 8);  // 16, -16, +32767, -32768
    // 12 + 32 bytes make a 44-byte header whose size fields are all zero, so the four samples
    // cannot be counted from those fields.
    const std::string wav = std::string("RIFF\0\0\0\0WAVE", 12) + std::string(32, '\0') + raw;
    for (const auto& [name, bytes] :
         {std::pair<const char*, std::string>{"TAKE.RAW", raw}, {"TAKE.WAV", wav}}) {
        QFile file(QString::fromStdString(settings.SampleDirectory() + "/" + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        // Closing flushes the bytes to disk before the dialog reads the file.
        file.close();
        CellRecord cell = Module(kFileDump);
        cell.SampleFileName = name;
        frmFileDump dialog(messages, cell);
        auto* view = Child<WaveformView>(&dialog, "picWaveform");
        // Checked right after construction, without waiting: a file this small is read before the
        // constructor returns.
        QVERIFY2(view->HasSamples(), name);
        // Eight bytes at two to a sample are four samples, and the WAV must give the same count,
        // with no header bytes drawn as sound.
        QCOMPARE(view->Count(), std::int64_t(4));
        QCOMPARE(Child<QLabel>(&dialog, "lblWaveformSummary")->text(),
                 QString("Sample file: ") + WaveformSummary({16, -16, 32767, -32768}));
    }
    frmFileDump never(messages, Module(kFileDump));  // SOUND.WAV was never generated
    QVERIFY(!Child<WaveformView>(&never, "picWaveform")->HasSamples());
}

void ModuleDialogsTest::EndlessSampleFilesAreNeitherReadWholeNorWaitedOn() {
    TempSettings settings;
    ScriptedPlatform messages;
    EndlessSampleFiles files(settings.SampleDirectory());
    QVERIFY(files.Made());
    // Taken before the first dialog opens, so that the memory all three files cost is counted.
    const MemoryRise memory;
    // Neither is a regular file, so the dialog must turn them down without reading. Opening a pipe
    // for reading can block until a writer comes, which would freeze the editor.
    for (const char* name : {"ZERO.WAV", "PIPE.WAV"}) {
        CellRecord cell = Module(kFileDump);
        cell.SampleFileName = name;
        frmFileDump dialog(messages, cell);
        QVERIFY(!Child<WaveformView>(&dialog, "picWaveform")->HasSamples());
        QCOMPARE(Child<QLabel>(&dialog, "lblWaveformSummary")->text(),
                 QString("Sample file: not read back: not a regular file"));
    }
    CellRecord cell = Module(kFileDump);
    cell.SampleFileName = "HUGE.WAV";
    frmFileDump dialog(messages, cell);
    auto* view = Child<WaveformView>(&dialog, "picWaveform");
    // Read in the background: the dialog is there before the file is read.
    QVERIFY(!view->HasSamples());
    QCOMPARE(Child<QLabel>(&dialog, "lblWaveformSummary")->text(),
             QString("Sample file: reading ..."));
    // The wait runs the event loop, which lets the background read deliver its result; two minutes
    // leave room for a slow disk.
    QTRY_VERIFY_WITH_TIMEOUT(view->HasSamples(), 120000);
    // As soon as samples appear the count is complete, so a partly read file is not drawn.
    QCOMPARE(view->Count(), std::int64_t{882000000});
    QCOMPARE(Child<QLabel>(&dialog, "lblWaveformSummary")->text(),
             QString("Sample file: ") + WaveformSummary(0, 0));
    // The limit is 64 MiB, or 67108864 bytes, far less than 882000000 samples would take if they
    // were kept in memory.
    QVERIFY2(memory.Bytes() < 64 << 20, qPrintable(QString::number(memory.Bytes())));
}

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(ModuleDialogsTest)
#include "module_dialogs_test.moc"

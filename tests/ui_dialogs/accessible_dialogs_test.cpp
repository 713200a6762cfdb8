// Every control of the module dialogs has a name a screen reader can say, read back through
// the accessibility interface as an assistive program reads it.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

#include "editor/dialogs/envelope.h"
#include "editor/dialogs/filedump.h"
#include "editor/dialogs/generate.h"
#include "editor/dialogs/lowpass.h"
#include "editor/dialogs/oscillat.h"
#include "editor/dialogs/validate.h"
#include "testing.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Reads the accessible name and description of dialog controls and compares them with what a user
// should hear. Text does the query for all the tests and Name narrows it to the name; a widget
// without an accessibility interface gives an empty string, so it fails a check instead of
// crashing. Dialog builds a module dialog from the default cell of its type. The first test asks
// only that names exist, the last one for exact words, and the one between does both.
QString Text(QWidget* widget, QAccessible::Text text) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(text) : QString();
}

QString Name(QWidget* widget) {
    return Text(widget, QAccessible::Name);
}

// A type code without a case of its own gets the File dump dialog, so a further module type needs
// a case here, or the tests would look at the wrong dialog. The code is also the index of the
// default cell, so it must lie within TheDefaultCells.
std::unique_ptr<QDialog> Dialog(PlatformServices& services, int typeCode) {
    const CellRecord cell = TheDefaultCells()[typeCode];
    switch (typeCode) {
        case kOscillator:
            return std::make_unique<frmOscillator>(services, cell);
        case kLowPassFilter:
            return std::make_unique<frmLowPass>(services, cell);
        case kEnvelopeGenerator:
            return std::make_unique<frmEnvelope>(services, cell);
        default:
            return std::make_unique<frmFileDump>(services, cell);
    }
}

}  // namespace

class AccessibleDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void everyControlHasAName() {
        TempSettings settings;
        ScriptedPlatform platform;
        for (int type : {kOscillator, kLowPassFilter, kEnvelopeGenerator, kFileDump}) {
            std::unique_ptr<QDialog> dialog = Dialog(platform, type);
            QList<QWidget*> controls;
            for (QWidget* child : dialog->findChildren<QWidget*>()) {
                // findChildren goes through all levels and can also return labels and plain
                // containers. The casts keep the kinds of widget a user operates; the envelope
                // graph is let in by its object name.
                if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) ||
                    qobject_cast<QAbstractSlider*>(child) ||
                    qobject_cast<QAbstractButton*>(child) ||
                    child->objectName() == QLatin1String("picEnvGraph"))
                    controls << child;
            }
            // Without a minimum count the loop below would pass on an empty list, for instance if
            // the filter matched nothing.
            QVERIFY(controls.size() >= 4);
            for (QWidget* control : controls)
                QVERIFY2(!Name(control).isEmpty(),
                         qPrintable(dialog->objectName() + "." + control->objectName()));
        }
    }

    // The Generate dialog and the validation report: the boxes without a caption of their own.
    void generateAndValidationControlsHaveNames() {
        TempSettings settings;
        ScriptedPlatform platform;
        EditorState state;
        frmGenerate generate(platform, state);
        QCOMPARE(Name(Child<QWidget>(&generate, "txtSampleLength")),
                 QStringLiteral("Sample length"));
        // A list answers Name with its current entry, so the text that says what the list is for
        // is looked up as its description.
        QCOMPARE(Text(Child<QWidget>(&generate, "cboLengthUnits"), QAccessible::Description),
                 QStringLiteral("Seconds or samples"));
        auto* validate = new frmValidate(platform, EmptyPatch());
        QCOMPARE(Name(Child<QWidget>(validate, "txtValidationWarnings")),
                 QStringLiteral("Possible problems"));
        // Buttons and text boxes are only asked for some name here; the object name in the message
        // tells which one had none.
        for (QWidget* child : validate->findChildren<QWidget*>())
            if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QPlainTextEdit*>(child))
                QVERIFY2(!Name(child).isEmpty(), qPrintable(child->objectName()));
        delete validate;
    }

    void namesSayWhatTheControlHolds() {
        TempSettings settings;
        ScriptedPlatform platform;
        const struct {
            int type;
            const char* control;
            const char* name;
        } cases[] = {
            {kOscillator, "txtModuleIdentifier", "Label"},

            {kOscillator, "txtInputValue1", "Frequency value"},

            {kOscillator, "hsbInputSlider2", "Freq mod 1 level"},
            {kLowPassFilter, "hsbInputSlider5", "Resonance level"},
            {kEnvelopeGenerator, "cmdDownOne", "Previous step"},
            {kEnvelopeGenerator, "vsbLevelSlider", "Step level"},
            {kEnvelopeGenerator, "txtTimeValue", "Step duration in seconds"},
            {kFileDump, "txtFileName", "Filename"},
            // An input without a value is read by its state, not its name a second time.
            {kOscillator, "lblInputAssertion5", "Not present"},
            {kLowPassFilter, "lblInputAssertion1", "Not present"},

        };
        // Each row gets a new dialog made from the default cell, so the expected words do not
        // depend on the order of the rows.
        for (const auto& c : cases) {
            std::unique_ptr<QDialog> dialog = Dialog(platform, c.type);
            QCOMPARE(Name(Child<QWidget>(dialog.get(), c.control)), QString::fromLatin1(c.name));
        }
        // A list is read by its current entry, and described by what that entry is.
        const struct {
            int type;
            const char* control;
            const char* name;
            const char* description;
        } lists[] = {
            {kOscillator, "cboOscType", "Sawtooth wave", "Waveform"},
            {kOscillator, "cboInputUnits4", "percent", "Pulse width unit"},
            {kFileDump, "cboFileType", "WAV @ 44.1kHz 16-bit mono", "File format"},
        };
        for (const auto& c : lists) {
            std::unique_ptr<QDialog> dialog = Dialog(platform, c.type);
            QWidget* list = Child<QWidget>(dialog.get(), c.control);
            QCOMPARE(Name(list), QString::fromLatin1(c.name));
            // The entry alone does not tell what it belongs to: cboInputUnits4 reads as percent,
            // and only the description adds that this is the pulse width's unit.
            QCOMPARE(Text(list, QAccessible::Description), QString::fromLatin1(c.description));
        }
    }
};

QTEST_MAIN(AccessibleDialogsTest)
#include "accessible_dialogs_test.moc"

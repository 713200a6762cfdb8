// The Keyboard dialog in the main window: where it is offered, what it shows, its result as one
// undoable edit, and the key mark on the icons of following modules.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>

#include "editor/model/key_rule.h"
#include "ui_testing.h"

using namespace corvane;

namespace {

// A voice (cell 0) into a filter (1) into a File dump (2); an LFO (5) moves the cut-off.
void PlaceVoice(MainWindow& window) {
    Patch& cells = window.State().Cells;
    PlaceModule(cells, 0, kOscillator);
    PlaceModule(cells, 1, kLowPassFilter);
    PlaceModule(cells, 2, kFileDump);
    PlaceModule(cells, 5, kOscillator);
    // A source is written as cell and output, so {0, 1} is output 1 of cell 0. Inputs count from
    // 1, and input 1 is the audio input of both the filter and the File dump.
    cells[1].InputSource[1] = {0, 1};
    cells[2].InputSource[1] = {1, 1};
    cells[1].InputSource[3] = {5, 1};
    // The cells were written straight into the window's state and not through a command. That puts
    // nothing on the undo stack, but the icons have to be redrawn by hand.
    window.RedrawAll();
}

// grab paints the widget itself, so a mark drawn on the icon is part of the image.
QImage IconImage(MainWindow& window, int cell) {
    return Icon(window, cell)->grab().toImage();
}

// The icon's lower right corner, where the key mark goes and nothing else changes with wiring.
QImage MarkArea(MainWindow& window, int cell) {
    const QImage icon = IconImage(window, cell);
    // On an icon of 33 by 33 pixels this copies 12 by 11 pixels starting at 21, 22.
    return icon.copy(QRect(icon.width() - 12, icon.height() - 11, 12, 11));
}

}  // namespace

// Works the Keyboard dialog from both menus that offer it and follows its result into the patch,
// the undo stack and the icons. onPopup and onDialog stand in for the user: the first returns the
// chosen item, the second the dialog's result. Tests set them before the click or trigger, since
// they are called while the menu or dialog is open. Marks are checked by comparing images taken
// before and after a change.
class KeyboardDialogTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    void init() {
        SetUpBed();
        window_ = StartedWindow(*services_);
        // Starting the window shows the splash through the same services, so the record is emptied
        // for the tests to see just their own dialogs.
        services_->dialogs.clear();
    }
    void cleanup() {
        // A non-empty text from the bed fails the test that has just run.
        const QString unexpected = TearDownBed();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    void offeredAfterTheContractsItems() {
        QStringList generate;
        for (QAction* item : window_->findChild<QMenu*>("mnuGenerate")->actions())
            generate << item->objectName();
        // Just the first three are compared, so items added further down do not disturb this.
        QCOMPARE(generate.mid(0, 3),
                 (QStringList{"mnuGenerateValidate", "mnuGenerateStart", "mnuGenerateKeyboard"}));

        PlaceVoice(*window_);
        PlaceModule(window_->State().Cells, 7, kEnvelopeGenerator);
        QStringList afterParts;
        services_->onPopup = [&](QMenu& menu) {
            const QList<QAction*> items = menu.actions();
            const int play = int(items.indexOf(FindItem(menu, QStringLiteral("mnuModifyPlay"))));
            // Everything after Play is collected, so an extra item fails the comparison as well as
            // a missing one.
            for (int n = play + 1; n < items.size(); ++n) afterParts << items[n]->objectName();
            return nullptr;
        };
        ClickCell(*window_, 1);
        QCOMPARE(afterParts, QStringList{"mnuModifyKeyboard"});
        afterParts.clear();
        ClickCell(*window_, 7);  // an envelope has no pitch to follow
        QCOMPARE(afterParts, QStringList{});
        // The item is taken out again once the menu has closed.
        ClickCell(*window_, 1);
        QCOMPARE(afterParts, QStringList{"mnuModifyKeyboard"});
    }

    void showsTheRuleAndAppliesItAsOneEdit() {
        PlaceVoice(*window_);
        // A copy, not a reference, because it is compared with the state after the undo.
        const Patch before = window_->State().Cells;
        const QImage voiceFollowing = MarkArea(*window_, 0);
        const QImage filterFixed = MarkArea(*window_, 1);
        const QImage lfoFixed = MarkArea(*window_, 5);
        services_->onPopup = ChooseItem(QStringLiteral("mnuModifyKeyboard"));
        QStringList shown;
        bool filterHasFocus = false;
        services_->onDialog = [&](QDialog& dialog) {
            auto state = [&](int cell) {
                return dialog.findChild<QLabel*>(QStringLiteral("lblKeyState%1").arg(cell))->text();
            };
            auto choice = [&](int cell) {
                return dialog.findChild<QComboBox*>(QStringLiteral("cboKeyChoice%1").arg(cell));
            };
            // hasFocus needs an active window. focusWidget also names the child that would get the
            // focus once the dialog is active, so either answer will do.
            filterHasFocus = choice(1)->hasFocus() || dialog.focusWidget() == choice(1);
            shown << choice(0)->currentText() << state(0) << choice(1)->currentText() << state(1)
                  << choice(5)->currentText() << state(5)
                  << dialog.findChild<QLabel*>(QStringLiteral("lblReferenceName"))->text();
            // The voice is made fixed and the filter tracks the key, from key 48.
            choice(0)->setCurrentIndex(int(KeyChoice::Fixed));
            choice(1)->setCurrentIndex(int(KeyChoice::Follows));
            dialog.findChild<QSpinBox*>(QStringLiteral("txtReferenceKey"))->setValue(48);
            // Read again while the dialog is still open: the states and the key's name must follow
            // the choices at once, before anything is accepted.
            shown << state(0) << state(1)
                  << dialog.findChild<QLabel*>(QStringLiteral("lblReferenceName"))->text();
            return int(QDialog::Accepted);
        };
        // The menu is opened on the filter, which is why the focus is expected on the choice for
        // cell 1.
        ClickCell(*window_, 1);
        QCOMPARE(services_->dialogs, QStringList{"frmKeyboard"});
        QVERIFY(filterHasFocus);
        // Seven texts from before the changes, then three from after them. Key 48 reads C3, one
        // octave below the C4 shown at first.
        QCOMPARE(shown,
                 (QStringList{"Default (follows)", "Follows through Frequency", "Default (fixed)",
                              "Does not follow", "Default (fixed)", "Does not follow", "C4",
                              "Does not follow", "Follows through Cut-off freq", "C3"}));

        const Patch& cells = window_->State().Cells;
        QCOMPARE(ReferenceKey(cells), 48);
        QCOMPARE(int(StoredKeyChoice(cells[0])), int(KeyChoice::Fixed));
        QCOMPARE(int(StoredKeyChoice(cells[1])), int(KeyChoice::Follows));
        QVERIFY(window_->windowTitle().endsWith(QLatin1Char('*')));
        QCOMPARE(window_->UndoStack().undoText(), QStringLiteral("Change keyboard"));
        // The marks moved from the voice to the filter.
        QVERIFY(MarkArea(*window_, 0) != voiceFollowing);
        QVERIFY(MarkArea(*window_, 1) != filterFixed);
        // The LFO was not touched in the dialog, so its corner must stay the same to the pixel.
        QCOMPARE(MarkArea(*window_, 5), lfoFixed);

        // One undo has to take back both choices and the reference key together, and the star in
        // the caption with them.
        window_->UndoStack().undo();
        QVERIFY(SamePatch(window_->State().Cells, before));
        QCOMPARE(MarkArea(*window_, 0), voiceFollowing);
        QCOMPARE(MarkArea(*window_, 1), filterFixed);
        QVERIFY(!window_->windowTitle().endsWith(QLatin1Char('*')));
    }

    void cancelAndUnchangedChangeNothing() {
        PlaceVoice(*window_);
        // In the first round a value is changed and then cancelled; in the second the dialog is
        // accepted untouched. Neither may leave an edit on the undo stack.
        for (int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
            services_->onDialog = [&](QDialog& dialog) {
                if (result == QDialog::Rejected) {
                    dialog.findChild<QSpinBox*>(QStringLiteral("txtReferenceKey"))->setValue(50);
                    dialog.findChild<QPushButton*>(QStringLiteral("cmdHelp"))->click();
                }
                return result;
            };
            window_->findChild<QAction*>(QStringLiteral("mnuGenerateKeyboard"))->trigger();
            QCOMPARE(window_->UndoStack().count(), 0);
            QCOMPARE(ReferenceKey(window_->State().Cells), kDefaultReferenceKey);
        }
        // Help was pressed in the cancelled round alone, hence one entry.
        QCOMPARE(services_->helpTopics, std::vector<int>{int(HelpContext::Keyboard)});
    }

    void marksWhatFollowsAndWhatCannot() {
        PlaceVoice(*window_);
        Patch& cells = window_->State().Cells;
        const QImage lfoFixed = MarkArea(*window_, 5);
        // The LFO playing into the File dump's place becomes a voice and gets the mark.
        cells[1].InputSource[3] = {};
        // This replaces the filter as the File dump's source; the line above has already cut the
        // LFO's connection to the filter.
        cells[2].InputSource[1] = {5, 1};
        window_->RedrawAll();
        const QImage lfoFollowing = MarkArea(*window_, 5);
        QVERIFY(lfoFollowing != lfoFixed);
        // With every pitch input wired it should follow but cannot: a mark of another colour.
        for (int input = 1; input <= 3; ++input) cells[5].InputSource[input] = {0, 1};
        window_->RedrawAll();
        const QImage lfoUnable = MarkArea(*window_, 5);
        QVERIFY(lfoUnable != lfoFollowing);
        // Together with the checks above this shows three different pictures: no mark, following
        // and unable.
        QVERIFY(lfoUnable != lfoFixed);
    }
};

QTEST_MAIN(KeyboardDialogTest)
#include "keyboard_dialog_test.moc"

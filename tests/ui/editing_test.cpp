// Editing beyond the pointer: shortcuts, Open Recent, projects dropped on the window, undo and
// redo with the modified mark, the grid by keyboard alone, what the icons and a screen reader
// show of the patch, drop hints, and F1 in the window in use.
#include <QAbstractButton>
#include <QAccessible>
#include <QDialog>
#include <QDragMoveEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include "editor/dialogs/forms.h"
#include "editor/model/project_file.h"
#include "editor/model/recent_files.h"
#include "editor/model/settings.h"
#include "editor/platform/help.h"
#include "editor/ui/project_drop.h"
#include "editor/ui/recent_menu.h"
#include "editor/ui/resource.h"
#include "ui_testing.h"

using namespace corvane;

namespace {

// Finds a menu item by object name at any depth, so a test can trigger it without opening its
// menu.
QAction* Item(MainWindow& window, const char* name) {
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

QString Caption(MainWindow& window) {
    return window.windowTitle();
}

// Writes straight into the patch, past the undo history and the modified mark. Tests that need a
// modified patch call SetModified themselves.
void Place(MainWindow& window, int cell, int typeCode, const char* identifier = "") {
    PlaceModule(window.State().Cells, cell, typeCode);
    window.State().Cells[cell].Identifier = identifier;
    window.RedrawAll();
}

// Types a key on whatever has the focus in the window, as a user would.
void Key(MainWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // With no focus widget the key goes to the window itself. The focus exists only in an active
    // window, which is why init waits for that.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : &window, key, modifiers);
}

// Sends the icon the move event of a drag that carries the source cell's number as decimal text,
// for example "4".
void Drag(CellIcon* icon, int source, QEvent::Type type = QEvent::DragMove) {
    QMimeData data;
    data.setData(QStringLiteral("application/x-corvane-cell"), QByteArray::number(source));
    QDragMoveEvent event(QPoint(16, 16), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier,
                         type);
    // Straight to the icon: the application delivers drag events only while a real drag runs.
    static_cast<QObject*>(icon)->event(&event);
}

QString Accessible(QWidget* widget, QAccessible::Text text) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    // A widget without an interface gives a readable text, so the comparison fails with a message
    // instead of a null pointer.
    return face ? face->text(text) : QStringLiteral("(no interface)");
}

// Counts the Space keys that reach a widget.
class SpaceSpy : public QObject {
  public:
    int spaces = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
            ++spaces;
        // False lets the event go on to the widget, so counting changes nothing about how the key
        // is handled.
        return false;
    }
};

}  // namespace

// Each test starts with a new, active window and an empty history. The services stand in for the
// user: tests queue answers in yesNo, yesNoCancel and saveNames, or set onPopup and onDialog,
// before the key, click or drop that needs them. Questions, dialogs and help topics are recorded
// for checking afterwards, and whatever nothing was scripted for makes cleanup fail.
class EditingTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    void init() {
        SetUpBed();
        window_ = StartedWindow(*services_, hooks_);
        services_->dialogs.clear();
        window_->activateWindow();
        // Shortcuts and keyboard focus work only in the active window, and activation may arrive
        // late, so the tests wait for it here.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void cleanup() {
        const QString unexpected = TearDownBed();
        // Emptied before the check, which returns on failure, so that no hook reaches the next
        // test's window.
        hooks_ = {};
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    void menuItemsCarryTheirShortcuts() {
        const struct {
            const char* item;
            QList<QKeySequence> keys;
        } cases[] = {
            {"mnuFileNew", {QKeySequence(QStringLiteral("Ctrl+N"))}},
            {"mnuFileOpen", {QKeySequence(QStringLiteral("Ctrl+O"))}},
            {"mnuFileSave", {QKeySequence(QStringLiteral("Ctrl+S"))}},
            {"mnuFileSaveas", {QKeySequence(QStringLiteral("Ctrl+Shift+S"))}},
            {"mnuFileExit", {QKeySequence(QStringLiteral("Ctrl+Q"))}},
            {"mnuEditUndo", {QKeySequence(QStringLiteral("Ctrl+Z"))}},
            {"mnuEditRedo",
             {QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
              QKeySequence(QStringLiteral("Ctrl+Y"))}},
            {"mnuGenerateStart",
             {QKeySequence(QStringLiteral("F5")), QKeySequence(QStringLiteral("Ctrl+R"))}},
            {"mnuHelpContents", {QKeySequence(QStringLiteral("F1"))}},
        };
        for (const auto& c : cases) {
            QAction* item = Item(*window_, c.item);
            // Checked before the item is used, with its name as the message, since the loop would
            // not tell which one is absent.
            QVERIFY2(item, c.item);
            // The order counts as well: the first sequence is the action's primary shortcut, the
            // one its menu shows.
            QCOMPARE(item->shortcuts(), c.keys);
        }
        // The new Edit menu stands between File and Generate; the others keep their order.
        QStringList menus;
        for (QAction* menu : window_->menuBar()->actions()) menus << menu->objectName();
        QCOMPARE(menus, (QStringList{"mnuFile", "mnuEdit", "mnuGenerate", "mnuHelp"}));
        QStringList file;
        for (QAction* item : window_->findChild<QMenu*>("mnuFile")->actions())
            file << item->objectName();
        // Preferences follow the project commands, before the last separator and Exit.
        QCOMPARE(file, (QStringList{"mnuFileNew", "mnuFileOpen", "mnuFileRecent", "mnuFileSave",
                                    "mnuFileSaveas", "mnuLinePreferences", "mnuFilePreferences",
                                    "mnuLine1", "mnuFileExit"}));
    }

    void shortcutKeysRunTheirCommands() {
        int generated = 0;
        // The hook takes the place of real generation and counts the calls, so F5 and Ctrl+R must
        // add one each.
        window_->Hooks().Generate = [&](QWidget*, EditorState&) { ++generated; };
        QTest::keyClick(window_.get(), Qt::Key_F5);
        QTest::keyClick(window_.get(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(generated, 2);

        // Answers the next popup with this item; type 10 is the oscillator that redo brings back
        // below.
        services_->onPopup = ChooseItem(QStringLiteral("mnuNewSelectModuleType10"));
        ClickCell(*window_, 3);
        QCOMPARE(Caption(*window_), QStringLiteral("Corvane - (Untitled)*"));
        QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window_->State().Cells[3].TypeCode, kEmptyCell);
        // Undo returns to the state the window started in, so the mark goes without a save.
        QCOMPARE(Caption(*window_), QStringLiteral("Corvane - (Untitled)"));
        QTest::keyClick(window_.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(window_->State().Cells[3].TypeCode, kOscillator);

        // Ctrl+S on an untitled project is Save As; F1 is the contents.
        services_->saveNames = {scratch_->File(QStringLiteral("KEYS.CVN"))};
        QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFile::exists(scratch_->File(QStringLiteral("KEYS.CVN"))));
        QCOMPARE(Caption(*window_), QStringLiteral("Corvane - KEYS.CVN"));
        QTest::keyClick(window_.get(), Qt::Key_F1);
        QCOMPARE(services_->helpTopics, std::vector<int>{0});
    }

    void undoAndRedoNameTheEditAndTheMarkFollowsTheSavedPatch() {
        QAction* undo = Item(*window_, "mnuEditUndo");
        QAction* redo = Item(*window_, "mnuEditRedo");
        QVERIFY(!undo->isEnabled());
        Place(*window_, 0, kOscillator);
        Place(*window_, 1, kFileDump);
        services_->saveNames = {scratch_->File(QStringLiteral("UNDO.CVN"))};
        // Saving makes this the clean state. Both modules were placed outside the history, so
        // undoing everything later comes back to exactly this patch.
        Item(*window_, "mnuFileSaveas")->trigger();
        QCOMPARE(Caption(*window_), QStringLiteral("Corvane - UNDO.CVN"));

        window_->DropOnCell(0, 7);
        QCOMPARE(undo->text(), QStringLiteral("&Undo Move Oscillator"));
        QCOMPARE(Caption(*window_), QStringLiteral("Corvane - UNDO.CVN*"));
        undo->trigger();
        QCOMPARE(window_->State().Cells[0].TypeCode, kOscillator);
        QCOMPARE(Caption(*window_), QStringLiteral("Corvane - UNDO.CVN"));
        QCOMPARE(redo->text(), QStringLiteral("&Redo Move Oscillator"));
        // Redo leaves the saved state again, so the mark must return along with the move.
        redo->trigger();
        QCOMPARE(window_->State().Cells[7].TypeCode, kOscillator);
        QCOMPARE(Caption(*window_), QStringLiteral("Corvane - UNDO.CVN*"));

        // Removing an input and a dialog's OK are one command each.
        services_->onDialog = [](QDialog&) { return int(QDialog::Accepted); };
        // The dialog is accepted untouched and so connects what it preselects: the first output to
        // the first free input, giving {7, 1} in input 1.
        window_->DropOnCell(7, 1);
        QCOMPARE(window_->State().Cells[1].InputSource[1], (SourceRef{7, 1}));
        QCOMPARE(undo->text(), QStringLiteral("&Undo Connect Oscillator to File dump"));
        // Stands in for the module's dialog. Returning true accepts the changes, and all three
        // fields together must make one command.
        window_->Hooks().EditModule = [](QWidget*, const EditorState&, CellRecord& cell) {
            cell.Identifier = "Out";
            cell.SampleFileName = "OUT.WAV";
            cell.Params[kFileDumpFormat] = 1;
            return true;
        };
        ClickCell(*window_, 1, Qt::RightButton);
        QCOMPARE(undo->text(), QStringLiteral("&Undo Change File dump"));
        services_->onPopup = ChooseItem(QStringLiteral("mnuModifyRemoveInputNumber1"));
        ClickCell(*window_, 1);
        QVERIFY(!window_->State().Cells[1].IsConnected(1));
        QCOMPARE(undo->text(), QStringLiteral("&Undo Remove input Audio input"));
        undo->trigger();
        // Two undos take back the removal and then the change. The connection, made before both,
        // must be there again.
        undo->trigger();
        QCOMPARE(window_->State().Cells[1].SampleFileName, std::string("SOUND.WAV"));
        QCOMPARE(window_->State().Cells[1].Identifier, std::string());
        QCOMPARE(window_->State().Cells[1].InputSource[1], (SourceRef{7, 1}));

        // Back to the saved patch, then an edit of another branch: the saved state is gone.
        undo->trigger();
        // Since the save there were four commands: move, connect, change and remove. Two were
        // undone above and two here, which is the saved patch again.
        undo->trigger();
        QCOMPARE(Caption(*window_), QStringLiteral("Corvane - UNDO.CVN"));
        services_->onPopup = ChooseItem(QStringLiteral("mnuNewSelectModuleType70"));
        ClickCell(*window_, 9);
        QCOMPARE(Caption(*window_), QStringLiteral("Corvane - UNDO.CVN*"));
        // A new command discards the four undone ones, so there is nothing left to redo.
        QVERIFY(!redo->isEnabled());

        // New (after No to the question) clears the history.
        services_->yesNoCancel = {CommandHost::Answer::No};
        Item(*window_, "mnuFileNew")->trigger();
        QVERIFY(!undo->isEnabled());
        QCOMPARE(Caption(*window_), QStringLiteral("Corvane - (Untitled)"));
    }

    void deletingAModuleUndoesWithItsConnections() {
        Place(*window_, 0, kOscillator);
        Place(*window_, 1, kLowPassFilter);
        Place(*window_, 2, kFileDump);
        Patch& cells = window_->State().Cells;
        cells[1].InputSource[1] = {0, 1};
        cells[2].InputSource[1] = {0, 2};
        // Includes both connections, so the comparison after undo covers the other cells as well
        // as the deleted module.
        const Patch before = cells;
        services_->yesNo = {true};
        window_->AskDeleteModule(0);
        QVERIFY(!cells[1].IsConnected(1) && !cells[2].IsConnected(1));
        // A single undo must restore the module and both connections, so deleting has to be one
        // command.
        window_->UndoStack().undo();
        QVERIFY(SamePatch(cells, before));
        // Names count rows and columns from 1, so cell 2 is "1, 3". The output is named here
        // because it is the second one; a connection from the main output gives just the cell.
        QCOMPARE(Accessible(Icon(*window_, 2), QAccessible::Name),
                 QStringLiteral("Cell 1, 3: File dump, audio input from cell 1, 1 sync output"));
    }

    void openRecentListsNewestFirstAndDropsMissingFiles() {
        QStringList paths;
        for (const char* name : {"ONE.CVN", "TWO.CVN", "THREE.CVN"}) {
            paths << scratch_->File(QString::fromLatin1(name));
            services_->saveNames = {paths.back()};
            // Each Save As puts its file at the top of the list, so the last one saved comes
            // first.
            Item(*window_, "mnuFileSaveas")->trigger();
        }
        // Refreshes before reading, so the list reflects the files on disk now. The tooltips hold
        // the full paths, while the texts show only the name and folder.
        auto shown = [&] {
            window_->RecentMenu().Refresh();
            QStringList texts;
            for (QAction* item : window_->RecentMenu().actions()) texts << item->toolTip();
            return texts;
        };
        RecentFilesMenu& menu = window_->RecentMenu();
        QCOMPARE(shown(), (QStringList{paths[2], paths[1], paths[0]}));
        QCOMPARE(menu.actions().first()->text(),
                 QStringLiteral("&1 THREE.CVN  (%1)").arg(scratch_->Path()));
        QFile::remove(paths[1]);
        // A file that no longer exists is left out, and the others move up.
        QCOMPARE(shown(), (QStringList{paths[2], paths[0]}));

        // Choosing one opens it, after the save question for a modified patch.
        Place(*window_, 4, kOscillator);
        window_->SetModified(true);
        services_->yesNoCancel = {CommandHost::Answer::No};
        // With TWO.CVN gone, position 1 is ONE.CVN. Opening it moves it to the top, as the next
        // list shows.
        menu.actions().at(1)->trigger();
        QCOMPARE(window_->State().CurrentFile, ToPath(paths[0]));
        QCOMPARE(services_->questions.size(), 1);
        QCOMPARE(shown(), (QStringList{paths[0], paths[2]}));
        QCOMPARE(GetIni("RecentFile1"), ToPath(paths[0]));

        // The list outlives the window: a new one reads it from the settings.
        window_.reset();
        // The old window is destroyed first, so the new one can know the list only from the
        // settings.
        window_ = StartedWindow(*services_);
        QCOMPARE(shown(), (QStringList{paths[0], paths[2]}));
    }

    void aProjectDroppedOnTheWindowOpens() {
        const QString path = scratch_->File(QStringLiteral("DROP.cvn"));
        Patch stored = EmptyPatch();
        PlaceModule(stored, 6, kEnvelopeGenerator);
        // Written by the model alone, so the patch compared at the end never passed through this
        // window.
        QCOMPARE(WriteProjectFile(ToPath(path), stored, nullptr), FileResult::Done);

        QMimeData data;
        // Only the last entry qualifies: the first has another ending and the second is not a
        // local file. Its lower-case ending shows that case does not matter.
        data.setUrls({QUrl::fromLocalFile(scratch_->File(QStringLiteral("notes.txt"))),
                      QUrl(QStringLiteral("https://example.org/A.CVN")),
                      QUrl::fromLocalFile(path)});
        QCOMPARE(DroppedProject(data), path);
        QMimeData other;
        // The ending must be the last one; ".CVN" in the middle of a name is not enough.
        other.setUrls({QUrl::fromLocalFile(scratch_->File(QStringLiteral("A.CVN.txt")))});
        QCOMPARE(DroppedProject(other), QString());

        Place(*window_, 0, kOscillator);
        window_->SetModified(true);
        // One answer for each drop: the first is cancelled, and the second discards the changes
        // and opens the file.
        services_->yesNoCancel = {CommandHost::Answer::Cancel, CommandHost::Answer::No};
        for (int attempt = 0; attempt < 2; ++attempt) {
            QDropEvent drop(QPointF(200, 80), Qt::CopyAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
            // Through the window's filter: the application delivers drops only of a real drag.
            QObject* filter = window_->findChild<ProjectDropFilter*>();
            QVERIFY(filter && filter->eventFilter(window_.get(), &drop));
            QVERIFY(drop.isAccepted());
            // Runs the event loop until the question is recorded, so it may come after the drop
            // event has already been answered.
            QTRY_COMPARE(services_->questions.size(), attempt + 1);
        }
        QTRY_COMPARE(window_->State().CurrentFile, ToPath(path));
        QVERIFY(SamePatch(window_->State().Cells, stored));
    }

    void theGridByKeyboardAloneToASavedConnectedPatch() {
        // One callback serves every menu of this test: it notes the current cell and chooses
        // whatever nextItem_ names, so nextItem_ must be set before the key that opens the menu.
        services_->onPopup = [this](QMenu& menu) -> QAction* {
            // The menu opens beside the focused icon, not at the pointer.
            popupCells_ << window_->State().CurrentCell;
            return FindItem(menu, nextItem_);
        };
        services_->onDialog = [](QDialog&) { return int(QDialog::Accepted); };
        // The grid holds the focus from the start; Tab runs through its cells.
        QCOMPARE(QApplication::focusWidget(), Icon(*window_, 0));
        Key(*window_, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Icon(*window_, 1));
        Key(*window_, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), Icon(*window_, 0));
        nextItem_ = QStringLiteral("mnuNewSelectModuleType10");
        Key(*window_, Qt::Key_Return);  // an oscillator in 1, 1
        Key(*window_, Qt::Key_Down);
        nextItem_ = QStringLiteral("mnuNewSelectModuleType50");
        Key(*window_, Qt::Key_Menu);  // a filter in 2, 1
        Key(*window_, Qt::Key_Right);
        nextItem_ = QStringLiteral("mnuNewSelectModuleType160");
        Key(*window_, Qt::Key_F10, Qt::ShiftModifier);  // a File dump in 2, 2
        // The grid is five cells wide: Down from cell 0 gives 5, and Right gives 6. That each menu
        // was noted under its own cell shows the current cell follows the focus.
        QCOMPARE(popupCells_, (QList<int>{0, 5, 6}));
        QCOMPARE(window_->State().Cells[6].TypeCode, kFileDump);

        // Ctrl+arrow moves the File dump on to 2, 3; M, an arrow and Enter move it to 1, 3.
        Key(*window_, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(window_->State().Cells[7].TypeCode, kFileDump);
        // The focus goes along with the module, so the same keys can move it again.
        QCOMPARE(QApplication::focusWidget(), Icon(*window_, 7));
        Key(*window_, Qt::Key_M);
        // Picking up only notes the cell; the patch changes when Enter sets the module down.
        QCOMPARE(window_->Keyboard().CarriedCell(), 7);
        QVERIFY(Accessible(Icon(*window_, 7), QAccessible::Description)
                    .startsWith(QStringLiteral("Being moved: Enter on a cell sets it down")));
        QCOMPARE(window_->statusBar()->currentMessage(),
                 QStringLiteral("Moving File dump: Enter on an empty cell puts it there, Escape "
                                "cancels."));
        // Up from cell 7 is 7 - 5 = 2, the empty cell above.
        Key(*window_, Qt::Key_Up);
        Key(*window_, Qt::Key_Return);
        QCOMPARE(window_->State().Cells[2].TypeCode, kFileDump);
        // -1 means that nothing is being carried; the status bar's message goes at the same time.
        QCOMPARE(window_->Keyboard().CarriedCell(), -1);
        QCOMPARE(window_->statusBar()->currentMessage(), QString());

        // C on the oscillator, to the filter: the connection dialog, as a drop there opens it.
        Key(*window_, Qt::Key_Left);
        // Two steps left, from cell 2 to the oscillator in cell 0.
        Key(*window_, Qt::Key_Left);
        Key(*window_, Qt::Key_C);
        Key(*window_, Qt::Key_Down);
        Key(*window_, Qt::Key_Return);
        QCOMPARE(services_->dialogs, QStringList{QStringLiteral("frmConnect")});
        QCOMPARE(window_->State().Cells[5].InputSource[1], (SourceRef{0, 1}));
        // C with the filter to the File dump; an M carried onto a module is refused.
        Key(*window_, Qt::Key_M);
        Key(*window_, Qt::Key_Up);
        Key(*window_, Qt::Key_Return);
        // The refused move leaves the filter in cell 5 while the focus stays on cell 0, which is
        // why Down is needed to get back to it.
        QCOMPARE(window_->State().Cells[5].TypeCode, kLowPassFilter);
        Key(*window_, Qt::Key_Down);
        Key(*window_, Qt::Key_C);
        // From cell 5 by way of 0 and 1 to the File dump in 2. Passing over modules does not end
        // the connection, and the keypad's Enter completes it as Return does.
        Key(*window_, Qt::Key_Up);
        Key(*window_, Qt::Key_Right);
        Key(*window_, Qt::Key_Right);
        Key(*window_, Qt::Key_Enter);
        QCOMPARE(window_->State().Cells[2].InputSource[1], (SourceRef{5, 1}));

        // Delete asks first; No keeps the module.
        Key(*window_, Qt::Key_Right);
        nextItem_ = QStringLiteral("mnuNewSelectModuleType70");
        Key(*window_, Qt::Key_Return);
        // Used one per question: the first Delete keeps the module and the second removes it.
        services_->yesNo = {false, true};
        Key(*window_, Qt::Key_Delete);
        QCOMPARE(window_->State().Cells[3].TypeCode, kEnvelopeGenerator);
        Key(*window_, Qt::Key_Delete);
        QCOMPARE(window_->State().Cells[3].TypeCode, kEmptyCell);
        QCOMPARE(services_->questions,
                 (QStringList{QStringLiteral("Delete module?"), QStringLiteral("Delete module?")}));

        services_->saveNames = {scratch_->File(QStringLiteral("KEYS.CVN"))};
        Key(*window_, Qt::Key_S, Qt::ControlModifier);
        // Read back from the file through the model, which shows that the shortcut saved the
        // connections too and not just changed the caption.
        Patch read = EmptyPatch();
        QCOMPARE(ReadProjectFile(ToPath(scratch_->File(QStringLiteral("KEYS.CVN"))), read, nullptr),
                 FileResult::Done);
        QVERIFY(SamePatch(read, window_->State().Cells));
        QCOMPARE(read[0].TypeCode, kOscillator);
        QCOMPARE(read[5].InputSource[1], (SourceRef{0, 1}));
        QCOMPARE(read[2].InputSource[1], (SourceRef{5, 1}));
        QCOMPARE(Caption(*window_), QStringLiteral("Corvane - KEYS.CVN"));
    }

    void theGridShowsItsFocusFrameAfterStartAndNew() {
        // The frame is orange along the icon's edges.
        auto framed = [](CellIcon* icon) {
            // The pixel near the left edge at half height, where the frame runs when the cell has
            // the focus.
            return icon->grab().toImage().pixelColor(1, kIconSize / 2) == QColor(255, 140, 0);
        };
        QCOMPARE(QApplication::focusWidget(), Icon(*window_, 0));
        QVERIFY(framed(Icon(*window_, 0)));
        QVERIFY(!framed(Icon(*window_, 1)));

        // New gives the grid the keyboard back from wherever it was.
        QApplication::focusWidget()->clearFocus();
        Item(*window_, "mnuFileNew")->trigger();
        // Any cell will do: what counts is that the focus is back in the grid and its frame drawn.
        QVERIFY(qobject_cast<CellIcon*>(QApplication::focusWidget()));
        QVERIFY(framed(static_cast<CellIcon*>(QApplication::focusWidget())));
    }

    void returnChoosesTheFirstItemOfAMenuOpenedByKeyboard() {
        // The real menu, with the user's keys: one Return once the menu is up closes it with
        // its first item; a menu still open after it is closed with Escape.
        bool stayedOpen = false;
        // exec blocks until the menu closes, so the timer presses the keys from inside the menu's
        // own event loop.
        services_->onPopup = [&stayedOpen](QMenu& menu) -> QAction* {
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &menu, [&] {
                // Not on screen yet: leave the timer running and look again in 10 ms.
                if (!menu.isVisible()) return;
                // Stopped before the key, so that only one Return is ever sent.
                poll.stop();
                QTest::keyClick(&menu, Qt::Key_Return);
                if (!menu.isVisible()) return;
                stayedOpen = true;
                // Without this a menu that ignored Return would keep exec waiting and the test
                // would never end.
                QTest::keyClick(&menu, Qt::Key_Escape);
            });
            poll.start(10);
            // Gives the chosen item, or null after Escape, as the callback's answer.
            return menu.exec(QPoint(100, 100));
        };
        // Straight to the cell: whether the focus is back from the menu yet is not the point.
        QTest::keyClick(Icon(*window_, 4), Qt::Key_Return);
        QVERIFY(!stayedOpen);
        QCOMPARE(window_->State().Cells[4].TypeCode, kOscillator);
        // On a module, the first item of its menu, Expand, asks for its dialog (which these
        // tests have none of).
        QTest::keyClick(Icon(*window_, 4), Qt::Key_Return);
        QVERIFY(!stayedOpen);
        // No EditModule hook is set, so Expand ends in a notice instead of a dialog.
        QCOMPARE(services_->notices,
                 QStringList{QStringLiteral("The Oscillator dialog is not available yet.")});
    }

    void escapePutsACarriedModuleBack() {
        Place(*window_, 0, kOscillator);
        window_->FocusCell(0);
        Key(*window_, Qt::Key_M);
        Key(*window_, Qt::Key_Right);
        Key(*window_, Qt::Key_Escape);
        Key(*window_, Qt::Key_Return);              // now the empty cell's own menu
        // Had the module still been carried, Return would have set it down in cell 1 instead of
        // asking for a menu.
        QCOMPARE(services_->unexpected.size(), 1);  // no popup was scripted
        // This one was expected; left in place, it would make cleanup fail.
        services_->unexpected.clear();
        QCOMPARE(window_->State().Cells[0].TypeCode, kOscillator);
        // Picking up and cancelling are not edits, so nothing may enter the history.
        QVERIFY(window_->UndoStack().count() == 0);

        // Space is the grid's own (the preview plays with it): a cell passes it on.
        SpaceSpy spy;
        // The spy sits on the grid while the key goes to the focused cell, so it counts only what
        // the cell passes on to its parent.
        window_->findChild<QWidget*>(QStringLiteral("picGrid"))->installEventFilter(&spy);
        Key(*window_, Qt::Key_Space);
        QCOMPARE(spy.spaces, 1);
        QCOMPARE(QApplication::focusWidget(), Icon(*window_, 1));
    }

    void screenReadersAndTooltipsReadThePatch() {
        Place(*window_, 0, kOscillator);
        Place(*window_, 2, kLowPassFilter, "Pluck filter");
        // Written past the window, so the redraw below is what brings the connection into the
        // names and tooltips.
        window_->State().Cells[2].InputSource[1] = {0, 1};
        window_->RedrawAll();
        QCOMPARE(
            Accessible(Icon(*window_, 2), QAccessible::Name),
            QStringLiteral("Cell 1, 3: Low-pass filter Pluck filter, audio input from cell 1, 1"));
        QCOMPARE(Accessible(Icon(*window_, 0), QAccessible::Description),
                 QStringLiteral("Feeds: main output to cell 1, 3 audio input"));
        QCOMPARE(Accessible(Icon(*window_, 9), QAccessible::Name),
                 QStringLiteral("Cell 2, 5: empty"));

        // A cell is a button to press, not a picture, and no caption label follows it.
        QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(Icon(*window_, 2));
        QCOMPARE(cell->role(), QAccessible::Button);
        // A screen reader presses a cell through this interface, so the role alone is not enough.
        QVERIFY(cell->actionInterface());
        QCOMPARE(cell->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
        QAccessibleInterface* grid = cell->parent();
        QCOMPARE(grid->text(QAccessible::Name), QStringLiteral("Patch grid"));
        for (int n = 0; n < grid->childCount(); ++n) {
            QCOMPARE(grid->child(n)->role(), QAccessible::Button);
            // Child and index must agree, as assistive tools use both to find their way around the
            // grid.
            QCOMPARE(grid->indexOfChild(grid->child(n)), n);
            QVERIFY(!grid->child(n)->text(QAccessible::Name).isEmpty());
        }
        // Exactly one child per cell: a caption label among them would raise the count.
        QCOMPARE(grid->childCount(), kCellCount);
        // Pressed, it opens the cell's menu as Enter does.
        QString opened;
        services_->onPopup = [&opened](QMenu& menu) -> QAction* {
            opened = menu.objectName();
            return nullptr;
        };
        cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The menu may open after doAction has returned, so the check waits for it. Cell 2 holds a
        // module, hence the menu for changing one.
        QTRY_COMPARE(opened, QStringLiteral("mnuModify"));
        QCOMPARE(Icon(*window_, 0)->toolTip(),
                 QStringLiteral("Oscillator\nmain output to cell 1, 3 audio input"));

        // A connection made through the window updates what is read at once.
        services_->onDialog = [](QDialog&) { return int(QDialog::Accepted); };
        // The filter feeds the oscillator. No redraw is called here, so the drop itself must
        // update the names.
        window_->DropOnCell(2, 0);
        QCOMPARE(Accessible(Icon(*window_, 0), QAccessible::Name),
                 QStringLiteral("Cell 1, 1: Oscillator, frequency from cell 1, 3"));

        // A label keeps its first 9 characters and tells the rest in its tooltip.
        auto* label = window_->findChild<QLabel*>(QStringLiteral("lblScreenLabel2"));
        // "Pluck filter" is cut after nine characters, the space included.
        QCOMPARE(label->text(), QStringLiteral("Pluck fil"));
        QCOMPARE(label->toolTip(), QStringLiteral("Pluck filter"));
        Place(*window_, 2, kLowPassFilter, "WWWWWWWWWWWW");
        // Nine wide letters still do not fit, so the text is shortened further and ends in an
        // ellipsis. The accessible name keeps all twelve.
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        QCOMPARE(Accessible(label, QAccessible::Name), QStringLiteral("WWWWWWWWWWWW"));
    }

    void iconsShowWaveformEnvelopeFormatAndConnectedInputs() {
        // The icon as painted, with whatever is drawn over the module's picture.
        auto picture = [&](int cell) { return Icon(*window_, cell)->grab().toImage(); };
        Place(*window_, 0, kOscillator);
        QList<QImage> waves;
        for (int waveform = 0; waveform < 4; ++waveform) {
            window_->State().Cells[0].Params[kOscWaveform] = std::int16_t(waveform);
            // The waveform is written past the window, so the icon has to be told to draw itself
            // again.
            window_->RefreshCell(0);
            waves << picture(0);
        }
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) QVERIFY2(waves[a] != waves[b], "two waveforms alike");
        // The icon's own picture stays the module's, as its drag image is.
        QCOMPARE(Icon(*window_, 0)->pixmap().toImage(),
                 window_->Resources().ModuleIcon(kOscillator).toImage());

        Place(*window_, 1, kEnvelopeGenerator);
        const QImage flat = picture(1);
        // One level raised above its starting value is enough to change the curve drawn on the
        // icon.
        window_->State().Cells[1].Params[kEnvStartLevel + 3] = 12000;
        window_->RefreshCell(1);
        QVERIFY(picture(1) != flat);

        Place(*window_, 2, kFileDump);
        const QImage wav = picture(2);
        window_->State().Cells[2].Params[kFileDumpFormat] = 1;
        window_->RefreshCell(2);
        const QImage raw = picture(2);
        QVERIFY(raw != wav);
        window_->State().Cells[2].InputSource[1] = {0, 1};
        // Redrawing the connections must also update the icon, since it marks which inputs are
        // connected.
        window_->DrawConnections();
        QVERIFY(picture(2) != raw);
    }

    void dragsShowWhatADropWouldDo() {
        Place(*window_, 0, kOscillator);
        Place(*window_, 1, kFileDump);
        Place(*window_, 2, kFileDump);
        // Takes the File dump's input, so a drop from cell 0 finds nothing free there.
        window_->State().Cells[2].InputSource[1] = {0, 1};
        // In order: an empty target is a move; a free input connects, on the module itself too; no
        // choice is left where the input is taken or the source, a File dump, has no outputs; and
        // a drag from the empty cell 4 is refused.
        const struct {
            int source, target;
            DropHint hint;
        } cases[] = {
            {0, 5, DropHint::Move},     {0, 1, DropHint::Connect},  {0, 0, DropHint::Connect},
            {0, 2, DropHint::NoChoice}, {1, 0, DropHint::NoChoice}, {4, 1, DropHint::Refused},
        };
        for (const auto& c : cases) {
            Drag(Icon(*window_, c.target), c.source);
            QCOMPARE(Icon(*window_, c.target)->Hint(), c.hint);
            QDragLeaveEvent leave;
            // The cast is needed because event is public in QObject but protected in QWidget.
            static_cast<QObject*>(Icon(*window_, c.target))->event(&leave);
            // Leaving must clear the hint, or the icon would go on showing a drop that is no
            // longer possible.
            QCOMPARE(Icon(*window_, c.target)->Hint(), DropHint::None);
        }
    }

    void f1OpensHelpForTheWindowInUse() {
        Place(*window_, 0, kOscillator);
        Place(*window_, 1, kFileDump);
        // The dialog is shown without blocking, so that F1 reaches a visible window, and then
        // rejected so that nothing is connected.
        services_->onDialog = [](QDialog& dialog) {
            dialog.show();
            QTest::keyClick(&dialog, Qt::Key_F1);
            return int(QDialog::Rejected);
        };
        window_->DropOnCell(0, 1);
        QCOMPARE(services_->helpTopics, std::vector<int>{34});
        QTest::keyClick(window_.get(), Qt::Key_F1);
        // The dialog's F1 gave its own topic, 34; with the dialog gone, the same key in the main
        // window gives the contents, 0.
        QCOMPARE(services_->helpTopics, (std::vector<int>{34, 0}));
    }

  private:
    // Handed to the window in init and emptied in cleanup; the tests themselves change the hooks
    // through window_->Hooks().
    EditorHooks hooks_;
    // The object name of the item to choose, read when a menu opens rather than when the callback
    // is set.
    QString nextItem_;
    // The cells whose menus opened, in order; only the keyboard test adds to it.
    QList<int> popupCells_;
};

QTEST_MAIN(EditingTest)
#include "editing_test.moc"

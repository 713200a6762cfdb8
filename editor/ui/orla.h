// The main window: the grid of ten cells with their connections, the menu bar, the pointer
// handling that places, moves and connects modules, start-up and closing.
#pragma once

#include <QColor>
#include <QLabel>
#include <QMainWindow>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/model/commands.h"
#include "editor/model/editor_state.h"
#include "editor/model/patch_change.h"
#include "editor/ui/cell_picture.h"
#include "editor/ui/grid_keys.h"

class QMimeData;
class QUndoStack;

namespace corvane {

class RecentFilesMenu;
class ResourceWindow;
class PlatformServices;
class MainWindow;

// What the dialogs and the preview plug into the main window (EditorWindowHooks, in
// editor_hooks.h, makes the program's; a test makes its own). A missing entry makes its menu
// item say that the feature is not available yet.
struct EditorHooks {
    // Edits cell, a copy of the current cell, in the dialog of its type (one hook for every
    // type); true when the user chose OK (the window then stores the copy and marks the patch
    // modified).
    using ModuleDialog =
        std::function<bool(QWidget* parent, const EditorState& state, CellRecord& cell)>;
    // A command of the Generate menu, shown modally.
    using Command = std::function<void(QWidget* parent, EditorState& state)>;
    // Plays a sample file, naming it shownName in the notice that stops it.
    using SamplePlayer =
        std::function<void(QWidget* parent, const std::string& path, const std::string& shownName)>;

    ModuleDialog EditModule;
    Command Validate;
    Command Generate;
    SamplePlayer PlaySampleFile;
    // The later additions: the preview (played, stopped), the scope window, and a cell's output
    // shown in the scope. Items whose hook is missing are left out.
    Command Preview;
    Command Scope;
    // File, Export instrument...: the patch as a sampler instrument.
    Command ExportInstrument;
    Command ShowInScope;
    // File ▸ Render performance...: what was played, rendered into a sample file.
    Command RenderPerformance;
    // Called once the window has started, to add tools of its own; and after every change of
    // the patch (edits, New, Open), with the patch as it is now.
    std::function<void(MainWindow&)> Attach;
    std::function<void(MainWindow&, const EditorState&)> PatchChanged;
    // Before that, when New or Open replaced the patch as a whole.
    std::function<void(MainWindow&, const EditorState&)> PatchReplaced;
};

// Grid geometry at the window's default size, in pixels of its client area. A larger window
// draws the same grid scaled (GridScale), centred in the client area (GridOrigin).
inline constexpr int kColumnPitch = 76;  // from one column's icon to the next
inline constexpr int kRowPitch = 64;     // from one row's icon to the next
inline constexpr QPoint kFirstIcon{32, 32};
inline constexpr int kIconSize = 33;
inline constexpr int kPictureSize = 32;
// A label hangs under its icon, reaching out 16 pixels to the left.
inline constexpr QPoint kLabelOffset{-16, 36};
inline constexpr QSize kLabelSize{65, 17};
// Connection points: the first 4 pixels below an icon's top, the next ones 6 apart; each line
// leaves and enters with a stub 8 pixels long.
inline constexpr int kFirstPortY = 4;
inline constexpr int kPortSpacing = 6;
inline constexpr int kStubLength = 8;
// The client area at the default size: the grid, the labels of the lower row and the routes
// below it.
inline constexpr QSize kGridAreaSize{400, 168};

QPoint IconPosition(int cell);
QPoint LabelPosition(int cell);
// How much larger than the default the grid is drawn in a client area of that size (1 at the
// default size and whenever the area is no larger in either direction), and where its top-left
// corner then lies.
qreal GridScale(const QSize& area);
QPoint GridOrigin(const QSize& area);

// One connection as drawn: a polyline from the source's output point to the destination's
// input point. Backward routes (destination not to the right of the source) run below the
// lower row of the two.
struct ConnectionRoute {
    QColor Colour;
    std::vector<QPoint> Points;
};
inline const QColor kForwardColour{0, 127, 0};
inline const QColor kBackwardColour{0, 0, 255};

ConnectionRoute RouteConnection(int source, int output, int destination, int input);
// Every connection of the patch, by destination cell and input.
std::vector<ConnectionRoute> ConnectionRoutes(const Patch& cells);

// A cell's icon: the picture of its module with its settings in miniature, the target of
// presses, keys, drags and drops.
class CellIcon : public QLabel {
    Q_OBJECT

  public:
    CellIcon(MainWindow& window, int cell, QWidget* parent);
    int Cell() const { return cell_; }
    // What a drop of the module being dragged over this cell would do; None when none is.
    DropHint Hint() const { return hint_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void ShowHint(const QMimeData* data);

    MainWindow& window_;
    int cell_;
    DropHint hint_ = DropHint::None;
};

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(PlatformServices& services, EditorHooks hooks = {},
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up from the settings on: reads them, shows this window where it was last, shows the
    // splash window, then starts an empty project. openPath, when given, is opened after that.
    void StartUp(const QString& openPath = QString());
    // A stop signal (SIGTERM, SIGHUP) reached the editor: stops every render (each writes out
    // what it has), keeps unsaved changes in a recovery copy (recovery.h) that the next start
    // offers, and quits with 128 + signal. No question is asked: whoever sent it wants the
    // editor gone.
    void StopForSignal(int signal);
    // 128 + the stop signal answered, or 0.
    int StopStatus() const { return stopStatus_; }

    EditorState& State() { return state_; }
    ResourceWindow& Resources() { return *resources_; }
    CommandHost& Host();
    EditorHooks& Hooks() { return hooks_; }
    // The grid's canvas: the cells' icons and labels and the connections between them.
    QWidget& Grid() { return *canvas_; }

    // Operations the other windows use.
    void SetModified(bool modified);
    void UpdateCaption();
    void RefreshCell(int cell);
    void RedrawAll();
    void DrawConnections();
    void OpenModuleDialog();
    // The Keyboard dialog, with the focus on cell's choice when it has one; its result is one
    // edit on the undo stack.
    void OpenKeyboardDialog(int cell);

    // The pointer on cell icons, as the icons report it (positions relative to the icon).
    void IconPressed(int cell, Qt::MouseButton button, QPoint position);
    void IconMoved(int cell, Qt::MouseButtons buttons, QPoint position);
    void IconReleased(int cell, Qt::MouseButton button);
    // The module of cell source was dropped on cell target: does what DecideDrop says, asking
    // the feedback question and opening the connection dialog when it connects.
    void DropOnCell(int source, int target);

    void ShowNewMenu();
    void ShowModifyMenu();

    // The undo stack of the patch's edits. The modified mark follows its clean state.
    QUndoStack& UndoStack() { return *undoStack_; }
    // Does change (one edit of the patch, from patch_change.h) as one command on the undo
    // stack; false when there is none.
    bool Apply(std::optional<PatchChange> change);

    // The grid by keyboard (grid_keys.h).
    GridKeyboard& Keyboard() { return keyboard_; }
    void FocusCell(int cell);
    // The pop-up menu of cell (New Pop Up or Modify Pop up) beside its icon.
    void OpenCellMenu(int cell);
    // Deletes cell's module after the question.
    void AskDeleteModule(int cell);
    // Opens the project at path (a recent file, a file dropped on the window), asking to save
    // the patch first.
    void OpenProjectPath(const QString& path);
    RecentFilesMenu& RecentMenu() { return *recent_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    class CommandAdapter;

    void BuildMenus();
    void BuildGrid();
    // Offers the copy a stopped editor kept, once; true when it was opened.
    bool OfferRecoveryCopy();
    // Places and sizes the icons and labels for the client area's size.
    void LayoutGrid();
    void RestoreWindowPosition();
    void SaveWindowPosition();
    void StartDrag(int cell);
    void DeleteModule();
    void RemoveInput(int input);
    void PlaySample();
    void RunCommand(const EditorHooks::Command& command, const char* what);
    void NotAvailable(const QString& what);
    void ShowPreferences();
    void BuildEditMenu();
    // The cells' tooltips and accessible names, which name their connections.
    void RefreshDescriptions();
    QPoint PopupPosition() const;
    // Pops menu up where PopupPosition says; the chosen item, or nullptr.
    QAction* Popup(QMenu& menu);

    PlatformServices& services_;
    EditorHooks hooks_;
    EditorState state_;
    std::unique_ptr<CommandAdapter> host_;
    ResourceWindow* resources_ = nullptr;
    QWidget* canvas_ = nullptr;
    CellIcon* icons_[kCellCount] = {};
    QLabel* labels_[kCellCount] = {};
    QPoint mouseDown_;
    QPoint normalPosition_{100, 50};
    // The size the window has when neither minimised nor maximised; invalid until known.
    QSize normalSize_;
    // The grid's scale, 1 at the default size.
    qreal scale_ = 1;
    QLabel* fileName_ = nullptr;
    // Whether the status line shows what the keyboard carries.
    bool carryShown_ = false;
    // Where the settings put the frame at start-up.
    QPoint restoredPosition_;
    // The one notice that a project path cannot go into the recent list has been shown.
    bool toldUnstorablePath_ = false;
    int stopStatus_ = 0;
    QString openAtStart_;
    QUndoStack* undoStack_ = nullptr;
    GridKeyboard keyboard_{*this};
    RecentFilesMenu* recent_ = nullptr;
    // Where a pop-up menu opened from the keyboard appears; the pointer's place otherwise.
    std::optional<QPoint> popupAt_;
};

// The help file: the one in the installation directory, else the one shipped beside the
// program (in the build folder, or the installed data folder).
QString ResolveHelpFile(const std::string& installDirectory);

}  // namespace corvane

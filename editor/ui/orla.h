// The main window: the grid of ten cells with their connections, the menu bar, the pointer
// handling that places, moves and connects modules, start-up and closing.
#pragma once

#include <QColor>
#include <QLabel>
#include <QMainWindow>
#include <QPoint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "editor_state.h"

namespace corvane {

class ResourceWindow;
class PlatformServices;
class MainWindow;

// What later windows plug into the main window. A missing entry makes its menu item say that
// the feature is not available yet.
struct EditorHooks {
    // Edits cell, a copy of the current cell, in the dialog of its type; true when the user
    // chose OK (the window then stores the copy and marks the patch modified).
    using ModuleDialog =
        std::function<bool(QWidget* parent, const EditorState& state, CellRecord& cell)>;
    // A command of the Generate menu, shown modally.
    using Command = std::function<void(QWidget* parent, EditorState& state)>;
    // Plays a sample file, naming it shownName in the notice that stops it.
    using SamplePlayer =
        std::function<void(QWidget* parent, const std::string& path, const std::string& shownName)>;

    std::map<int, ModuleDialog> ModuleDialogs;  // by type code
    Command Validate;
    Command Generate;
    SamplePlayer PlaySampleFile;
    // Beside the contract's commands: the preview (played, stopped), the scope window, and a
    // cell's output shown in the scope. Items whose hook is missing are left out.
    Command Preview;
    Command Scope;
    Command ShowInScope;
    // Called once the window has started, to add tools of its own; and after every change of
    // the patch (edits, New, Open), with the patch as it is now.
    std::function<void(MainWindow&)> Attach;
    std::function<void(MainWindow&, const EditorState&)> PatchChanged;
};

// Grid geometry, in pixels of the main window's client area.
QPoint IconPosition(int cell);
QPoint LabelPosition(int cell);
inline constexpr int kIconSize = 33;
inline constexpr QSize kLabelSize{65, 17};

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

// A cell's icon: the picture of its module, the target of presses, drags and drops.
class CellIcon : public QLabel {
    Q_OBJECT

  public:
    CellIcon(MainWindow& window, int cell, QWidget* parent);
    int Cell() const { return cell_; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    MainWindow& window_;
    int cell_;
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

    EditorState& State() { return state_; }
    ResourceWindow& Resources() { return *resources_; }
    CommandHost& Host();
    EditorHooks& Hooks() { return hooks_; }

    // Operations the other windows use.
    void SetModified(bool modified);
    void UpdateCaption();
    void RefreshCell(int cell);
    void RedrawAll();
    void DrawConnections();
    void OpenModuleDialog();

    // The pointer on cell icons, as the icons report it (positions relative to the icon).
    void IconPressed(int cell, Qt::MouseButton button, QPoint position);
    void IconMoved(int cell, Qt::MouseButtons buttons, QPoint position);
    void IconReleased(int cell, Qt::MouseButton button);
    // The module of cell source was dropped on cell target: does what DecideDrop says, asking
    // the feedback question and opening the connection dialog when it connects.
    void DropOnCell(int source, int target);

    void ShowNewMenu();
    void ShowModifyMenu();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    class CommandAdapter;

    void BuildMenus();
    void BuildGrid();
    void RestoreWindowPosition();
    void SaveWindowPosition();
    void StartDrag(int cell);
    void DeleteModule();
    void RemoveInput(int input);
    void PlaySample();
    void RunCommand(const EditorHooks::Command& command, const char* what);
    void NotAvailable(const QString& what);

    PlatformServices& services_;
    EditorHooks hooks_;
    EditorState state_;
    std::unique_ptr<CommandAdapter> host_;
    ResourceWindow* resources_ = nullptr;
    QWidget* canvas_ = nullptr;
    CellIcon* icons_[kCellCount] = {};
    QLabel* labels_[kCellCount] = {};
    QPoint mouseDown_;
    int dragSourceCell_ = kNoSource;
    int dropTargetCell_ = kNoSource;
    QPoint normalPosition_{100, 50};
    QString openAtStart_;
};

// The help file: the one in the installation directory, else the one shipped beside the
// program (in the build folder, or the installed data folder).
QString ResolveHelpFile(const std::string& installDirectory);

}  // namespace corvane

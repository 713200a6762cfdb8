// The main window: the grid of ten cells with their connections, the menu bar, the pointer
// handling that places, moves and connects modules, start-up and closing.
#include "editor/ui/orla.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>
#include <cmath>

#include "editor/dialogs/forms.h"
#include "editor/dialogs/preferences_dialog.h"
#include "editor/model/cell_description.h"
#include "editor/model/key_rule.h"
#include "editor/model/patch_edits.h"
#include "editor/model/paths.h"
#include "editor/model/recent_files.h"
#include "editor/model/recovery.h"
#include "editor/model/sample_file_name.h"
#include "editor/model/sample_file_path.h"
#include "editor/model/settings.h"
#include "editor/platform/engine_start.h"
#include "editor/platform/help.h"
#include "editor/platform/platform_services.h"
#include "editor/ui/aboutorl.h"
#include "editor/ui/cell_picture.h"
#include "editor/ui/connect.h"
#include "editor/ui/keyrule.h"
#include "editor/ui/patch_command.h"
#include "editor/ui/project_drop.h"
#include "editor/ui/recent_menu.h"
#include "editor/ui/resource.h"
#include "editor/ui/splash.h"
#include "editor/ui/window_keys.h"

namespace corvane {
namespace {

// The data under this type is the source cell's index as decimal text: StartDrag writes it,
// ShowHint and dropEvent read it back. A drag without this type is not a module drag.
const char* const kCellMimeType = "application/x-corvane-cell";
const QColor kBackground{255, 255, 224};
const QColor kLabelBackground{192, 192, 192};
// How long the splash stays when it does not wait for Continue.
constexpr int kSplashShownMs = 1500;
// How far the pointer must move with the button held before a press becomes a drag.
constexpr int kDragDistance = 4;

// The client area: paints the connections from the model, so they come back whenever the
// window is uncovered, at the scale of the grid.
class GridCanvas : public QWidget {
  public:
    // The canvas keeps a reference to the window's state and reads it afresh at each paint, so a
    // changed patch needs no copying, only an update(). The resized callback can come before the
    // icons exist; LayoutGrid returns early then.
    GridCanvas(const EditorState& state, std::function<void()> resized, QWidget* parent)
        : QWidget(parent), state_(state), resized_(std::move(resized)) {
        setObjectName(QStringLiteral("picGrid"));
        setMinimumSize(kGridAreaSize);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, GridBackground());
        setPalette(palette);
    }
    QSize sizeHint() const override { return kGridAreaSize; }

  protected:
    // The painter is moved to the grid's origin first and scaled second, so the route points stay
    // in the unscaled units of RouteConnection. With an area twice the default in both directions
    // the origin is 0,0, the scale is 2, and a point at 10,20 is drawn at 20,40.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const qreal scale = GridScale(size());
        painter.translate(GridOrigin(size()));
        painter.scale(scale, scale);
        // Smoothed: a 2-pixel line on whole pixels still fills exactly its pixels, and any
        // slanted or scaled one has no steps.
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = DarkTheme();
        for (const ConnectionRoute& route : ConnectionRoutes(state_.Cells)) {
            // The route colours suit a pale background; on a dark one lighter(180) makes them 80
            // percent brighter.
            const QColor colour = dark ? route.Colour.lighter(180) : route.Colour;
            // The square cap carries each end half the pen's width, here one unit, past its point,
            // so the line meets the icon's edge without a gap.
            painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.drawPolyline(route.Points.data(), int(route.Points.size()));
        }
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (resized_) resized_();
    }

  private:
    static QColor GridBackground() {
        // A dark desktop keeps its own colours; a light one gets the grid's pale yellow.
        return DarkTheme() ? QApplication::palette().color(QPalette::Base) : kBackground;
    }

    const EditorState& state_;
    std::function<void()> resized_;
};

// Guards the indexing of Cells, icons_ and labels_ where a cell number comes from a caller or from
// the patch itself.
bool InGrid(int cell) {
    return cell >= 0 && cell < kCellCount;
}

// A cell as a screen reader meets it: a button whose press opens the cell's menu, as Enter
// does, rather than a picture.
class CellAccessible : public QAccessibleWidget {
  public:
    explicit CellAccessible(CellIcon* icon) : QAccessibleWidget(icon, QAccessible::Button) {}
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action != pressAction()) return;
        // Later, from the event loop: the menu is modal, and the reader's call must return.
        QPointer<CellIcon> icon(static_cast<CellIcon*>(widget()));
        // The icon is both the timer's context and held in a QPointer: if it is deleted before the
        // event loop comes round, the call is dropped and no dead widget is reached.
        QTimer::singleShot(0, icon, [icon] {
            auto* window = qobject_cast<MainWindow*>(icon->window());
            if (!window) return;
            // The focus moves first, so the keyboard is on this cell when the menu closes again.
            window->FocusCell(icon->Cell());
            window->OpenCellMenu(icon->Cell());
        });
    }
};

// The grid holds the ten cells. Each cell's caption is already part of the cell's name, so the
// captions stay out of the tree: a reader would otherwise meet a second, often empty, label
// after every cell.
class GridAccessible : public QAccessibleWidget {
  public:
    explicit GridAccessible(QWidget* grid) : QAccessibleWidget(grid, QAccessible::Grouping) {}
    // The count, the index and the child are all taken from the same filtered list, made anew at
    // each call. Filtering in one of them alone would give the reader indices that point at the
    // wrong child.
    int childCount() const override { return int(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = Children();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // An interface whose object is not a widget casts to null, which is not in the list, so it
        // gives -1 just as a null child does.
        return child ? int(Children().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

  private:
    QList<QWidget*> Children() const {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // The captions are known by the object name BuildGrid gives them. Renaming them there
            // without changing this prefix would bring them back into the tree.
            if (!child || child->isWindow() ||
                child->objectName().startsWith(QLatin1String("lblScreenLabel")))
                continue;
            children << child;
        }
        return children;
    }
};

QAccessibleInterface* GridAccessibleFactory(const QString&, QObject* object) {
    if (auto* icon = qobject_cast<CellIcon*>(object)) return new CellAccessible(icon);
    // GridCanvas has no Q_OBJECT, so qobject_cast cannot tell it from a plain QWidget;
    // dynamic_cast can. The null below leaves other widgets to Qt's own interfaces.
    if (auto* grid = dynamic_cast<GridCanvas*>(object)) return new GridAccessible(grid);
    return nullptr;
}

}  // namespace

// Cells are numbered along the rows from 0: with five columns, cell 7 is in column 2 of row 1. The
// result is in unscaled grid units, which LayoutGrid scales and moves.
QPoint IconPosition(int cell) {
    return kFirstIcon +
           QPoint(kColumnPitch * (cell % kGridColumns), kRowPitch * (cell / kGridColumns));
}

QPoint LabelPosition(int cell) {
    return IconPosition(cell) + kLabelOffset;
}

// The smaller ratio wins, so the whole grid fits in both directions: an area 1.5 times as wide and
// twice as high as the default gives 1.5. Below the default size the scale stays 1, and the grid
// is cut off rather than shrunk.
qreal GridScale(const QSize& area) {
    const qreal scale = std::min(qreal(area.width()) / kGridAreaSize.width(),
                                 qreal(area.height()) / kGridAreaSize.height());
    return std::max<qreal>(scale, 1);
}

// Halves the room the scaled grid leaves over. In an area 1.5 times as wide and twice as high
// nothing is left at the sides, and a quarter of the default height lies above the grid. An area
// smaller than the grid starts it at 0 instead of a negative offset.
QPoint GridOrigin(const QSize& area) {
    const qreal scale = GridScale(area);
    return QPoint(std::max(0, int((area.width() - kGridAreaSize.width() * scale) / 2)),
                  std::max(0, int((area.height() - kGridAreaSize.height() * scale) / 2)));
}

// Cells count from 0, outputs and inputs from 1, hence the minus one in the port heights. The
// numbers are not checked here; ConnectionRoutes leaves out those out of range before calling.
ConnectionRoute RouteConnection(int source, int output, int destination, int input) {
    const int sc = source % kGridColumns, sr = source / kGridColumns;
    const int dc = destination % kGridColumns, dr = destination / kGridColumns;
    // Outputs leave an icon's right edge, inputs enter its left edge.
    int xs = kColumnPitch * sc + kFirstIcon.x() + kIconSize;
    const int ys = kRowPitch * sr + kFirstIcon.y() + kFirstPortY + kPortSpacing * (output - 1);
    int xd = kColumnPitch * dc + kFirstIcon.x() - 1;
    const int yd = kRowPitch * dr + kFirstIcon.y() + kFirstPortY + kPortSpacing * (input - 1);
    // The same column counts as backward too, since the line leaves on the right and must come
    // back to the left edge: cell 2 to cell 7, both in column 2 of five, or a cell to itself.
    const bool backward = sc >= dc;
    ConnectionRoute route;
    route.Colour = backward ? kBackwardColour : kForwardColour;
    route.Points.push_back({xs, ys});
    xs += kStubLength;
    route.Points.push_back({xs, ys});
    xd -= kStubLength;
    // A forward route has four points and runs straight, perhaps slanted, from one stub to the
    // other. A backward one gets two more, so that it goes down, back under the icons and up again
    // instead of across them.
    if (backward) {
        // Below the icons and labels of the lower row involved: y is 88 or 152.
        const int y = int(std::lround(kRowPitch * std::max(sr, dr) + kFirstIcon.y() +
                                      kRowPitch / 2.7 + kPictureSize));
        route.Points.push_back({xs, y});
        route.Points.push_back({xd, y});
    }
    route.Points.push_back({xd, yd});
    // Adding the stub again gives back the xd of the start, one unit left of the destination icon.
    route.Points.push_back({xd + kStubLength, yd});
    return route;
}

// A connection is stored only at its destination, where each input names its source, so walking
// the inputs of the occupied cells finds each connection once.
std::vector<ConnectionRoute> ConnectionRoutes(const Patch& cells) {
    std::vector<ConnectionRoute> routes;
    for (int d = 0; d < kCellCount; ++d) {
        if (!cells[d].IsOccupied()) continue;
        const int inputs = CatalogueEntry(cells[d].TypeCode).InputCount;
        // Inputs are numbered from 1, so element 0 of InputSource is not used here.
        for (int i = 1; i <= inputs; ++i) {
            const SourceRef source = cells[d].InputSource[i];
            if (source.Cell == kNoSource) continue;
            // A source outside the grid or an output outside 1 to kMaxOutputs is left undrawn, as
            // its row, column and port height would lie nowhere on the grid.
            if (!InGrid(source.Cell) || source.Output < 1 || source.Output > kMaxOutputs) continue;
            routes.push_back(RouteConnection(source.Cell, source.Output, d, i));
        }
    }
    return routes;
}

// The first candidate that exists as a file wins: the installation folder, the program's own
// folder, then the share folder beside it. With none of them there the installed path is returned
// all the same, so the caller still has a name to give.
QString ResolveHelpFile(const std::string& installDirectory) {
    const QString installed = FromPath(JoinPath(installDirectory, kHelpFileName));
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString candidates[] = {
        installed,
        QDir(programDir).filePath(QString::fromLatin1(kHelpFileName)),
        QDir(programDir)
            .filePath(QStringLiteral("../share/corvane/") + QString::fromLatin1(kHelpFileName)),
    };
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile()) return QDir::cleanPath(candidate);
    return installed;
}

// The model's File commands reach the windows through this.
class MainWindow::CommandAdapter : public CommandHost {
  public:
    explicit CommandAdapter(MainWindow& window) : window_(window) {}

    // The model speaks in std::string and knows no widgets; the text is converted here, and the
    // main window is given as the parent of what is shown.
    Answer AskYesNoCancel(const std::string& question) override {
        return window_.services_.AskYesNoCancel(&window_, ToQString(question));
    }
    void ShowError(const std::string& message) override {
        window_.services_.ShowError(&window_, ToQString(message));
    }
    std::string AskOpenFileName() override {
        // StartUp leaves the path of the command line in openAtStart_, and it is given as the
        // answer in place of a dialog. The exchange empties it, so the next question is put to the
        // user.
        if (!window_.openAtStart_.isEmpty()) return ToPath(std::exchange(window_.openAtStart_, {}));
        return ToPath(window_.services_.AskOpenFileName(&window_));
    }
    std::string AskSaveFileName(const std::string& initialName) override {
        return ToPath(window_.services_.AskSaveFileName(&window_, FromPath(initialName)));
    }
    void RedrawAll() override { window_.RedrawAll(); }
    void UpdateCaption() override { window_.UpdateCaption(); }
    void SetBusy(bool busy) override { window_.services_.SetBusy(busy); }
    void ProjectFileUsed(const std::string& path) override {
        // Said once a session: the project itself is saved and opens as any other.
        if (!RememberRecentFile(path) && !window_.toldUnstorablePath_) {
            // Set before the message is shown, so a further use of such a path in this session
            // does not repeat it.
            window_.toldUnstorablePath_ = true;
            window_.services_.ShowInformation(
                &window_, ToQString("The project's path " + QuotedForMessage(path, 4096) +
                                    " holds a line end, which the settings file cannot store: "
                                    "it is left out of File, Open Recent."));
        }
        // Marks the present place in the undo history as the one the file holds. Undoing or
        // redoing away from it makes the stack report unclean, and coming back to it clean.
        window_.undoStack_->setClean();
    }
    void PatchReplaced() override {
        // A carried module and the undo commands both belong to the patch that has gone, so they
        // are dropped before the focus moves and before the hook sees the new patch.
        window_.keyboard_.Cancel();
        window_.undoStack_->clear();
        // A new or opened patch is worked on from the grid: its current cell has the keyboard.
        window_.FocusCell(window_.state_.CurrentCell);
        if (window_.hooks_.PatchReplaced) window_.hooks_.PatchReplaced(window_, window_.state_);
    }

  private:
    MainWindow& window_;
};

// An icon keeps its cell number for life: moving a module changes the records in the patch, while
// the widgets stay where they are. The size set here is only the first one, and LayoutGrid
// replaces it.
CellIcon::CellIcon(MainWindow& window, int cell, QWidget* parent)
    : QLabel(parent), window_(window), cell_(cell) {
    setObjectName(QStringLiteral("imgScreenIcon%1").arg(cell));
    setFixedSize(kIconSize, kIconSize);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAcceptDrops(true);
    // The current cell follows the pointer even without a button held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CellIcon::paintEvent(QPaintEvent* event) {
    // The label draws its pixmap first, which RefreshCell has already made at the scaled size. The
    // layers below are painted over it in order, so the drop hint lies over the focus frame and
    // the carry mark.
    QLabel::paintEvent(event);
    QPainter painter(this);
    // Everything over the picture is drawn for the icon's default size, scaled with the grid.
    const qreal scale = qreal(width()) / kIconSize;
    painter.scale(scale, scale);
    const QSize size(kIconSize, kIconSize);
    const CellRecord& cell = window_.State().Cells[cell_];
    PaintModuleDetails(painter, cell);
    PaintInputTags(painter, cell);
    PaintKeyMark(painter, size, KeyRuleOf(window_.State().Cells)[cell_]);
    if (window_.Keyboard().CarriedCell() == cell_) PaintCarryMark(painter, size);
    if (hasFocus()) PaintFocusMark(painter, size);
    PaintDropHint(painter, size, hint_);
}

void CellIcon::keyPressEvent(QKeyEvent* event) {
    // A key the grid does not use goes on to the label and from there up to the window.
    if (!window_.Keyboard().KeyPressed(cell_, *event)) QLabel::keyPressEvent(event);
}

void CellIcon::ShowHint(const QMimeData* data) {
    bool ok = false;
    // Missing data and text that is not a number both leave ok false, which clears the hint;
    // dragLeaveEvent and dropEvent pass null for that purpose.
    const int source = data ? data->data(QString::fromLatin1(kCellMimeType)).toInt(&ok) : 0;
    const DropHint hint = ok ? DropHintFor(window_.State().Cells, source, cell_) : DropHint::None;
    // Move events come in a stream while the pointer is over the cell, so the icon is repainted
    // only when the hint differs.
    if (hint == hint_) return;
    hint_ = hint;
    update();
}

void CellIcon::mousePressEvent(QMouseEvent* event) {
    window_.IconPressed(cell_, event->button(), event->position().toPoint());
}

void CellIcon::mouseMoveEvent(QMouseEvent* event) {
    window_.IconMoved(cell_, event->buttons(), event->position().toPoint());
}

void CellIcon::mouseReleaseEvent(QMouseEvent* event) {
    window_.IconReleased(cell_, event->button());
}

void CellIcon::dragEnterEvent(QDragEnterEvent* event) {
    // A drag of another kind is left unaccepted, so that Qt offers it to the parents and in the
    // end to the window, where the project drop filter is installed.
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kCellMimeType))) return;
    ShowHint(event->mimeData());
    event->acceptProposedAction();
}

void CellIcon::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kCellMimeType))) return;
    ShowHint(event->mimeData());
    event->acceptProposedAction();
}

void CellIcon::dragLeaveEvent(QDragLeaveEvent*) {
    ShowHint(nullptr);
}

void CellIcon::dropEvent(QDropEvent* event) {
    // No leave event follows a drop, so the hint has to be cleared here.
    ShowHint(nullptr);
    bool ok = false;
    const int source = event->mimeData()->data(QString::fromLatin1(kCellMimeType)).toInt(&ok);
    if (!ok) return;
    event->acceptProposedAction();
    // The rule may open dialogs; they wait until the drag has ended.
    const int target = cell_;
    // The queued call holds plain values and the window instead of the icon or the event, which is
    // gone by then. The window is also the context, so the call is dropped if the window goes
    // first.
    MainWindow* window = &window_;
    QMetaObject::invokeMethod(
        window, [window, source, target] { window->DropOnCell(source, target); },
        Qt::QueuedConnection);
}

MainWindow::MainWindow(PlatformServices& services, EditorHooks hooks, QWidget* parent)
    : QMainWindow(parent),
      services_(services),
      hooks_(std::move(hooks)),
      host_(std::make_unique<CommandAdapter>(*this)) {
    setObjectName(QStringLiteral("frmOrla"));
    // The static makes the factory go in once for the whole process, however many windows are
    // built; the comma expression only supplies a value to initialise it with.
    static const bool accessible = (QAccessible::installFactory(GridAccessibleFactory), true);
    (void)accessible;
    setWindowIcon(ResourceWindow::AppIcon());
    // Stays hidden: it serves here as the store of the module icons and the menus. As a child it
    // goes with the main window, and the Window flag keeps it from being laid inside it.
    resources_ = new ResourceWindow(this);
    resources_->setWindowFlag(Qt::Window);
    resources_->hide();
    canvas_ = new GridCanvas(
        state_, [this] { LayoutGrid(); }, this);
    setCentralWidget(canvas_);
    // The whole name of the project, which the caption may shorten.
    fileName_ = new QLabel(this);
    fileName_->setObjectName(QStringLiteral("lblFileName"));
    // With the width ignored, a long path does not raise the window's minimum width; the label
    // takes what room the status bar has.
    fileName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->setObjectName(QStringLiteral("sbrStatus"));
    statusBar()->addWidget(fileName_, 1);
    // Must exist before BuildMenus, whose Edit menu takes its actions from the stack.
    undoStack_ = new QUndoStack(this);
    connect(undoStack_, &QUndoStack::cleanChanged, this, [this](bool clean) {
        // Modified and clean are opposites, so equal values mean the flag is behind: Modified true
        // with clean true becomes SetModified(false). When they already disagree nothing is done.
        if (state_.Modified == clean) SetModified(!clean);
    });
    setAcceptDrops(true);
    installEventFilter(
        new ProjectDropFilter([this](const QString& path) { OpenProjectPath(path); }, this));
    // On the application, so that it sees the keys of the other windows and dialogs too; as a
    // child of this window it is removed with it.
    qApp->installEventFilter(new HelpKeyFilter(this));
    BuildMenus();
    BuildGrid();
    // This already calls the PatchChanged hook, before StartUp has called Attach, so the hook must
    // cope with a window it has not been attached to.
    UpdateCaption();
}

// The stack is a child object, deleted by the base class after this class's own members are gone.
// A cleanChanged signal at that point would run SetModified on members that no longer exist.
MainWindow::~MainWindow() {
    // The stack says it is clean as it goes; nothing may hear that once the window is gone.
    undoStack_->disconnect(this);
}

CommandHost& MainWindow::Host() {
    return *host_;
}

void MainWindow::BuildMenus() {
    // The menu and its action get the same object name, so that a search by name finds either.
    auto addMenu = [this](const char* name, const char* caption) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(caption));
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    // Returns the action so that a shortcut can be set on it in the same statement.
    auto addItem = [this](QMenu* menu, const char* name, const char* caption, auto handler) {
        QAction* item = menu->addAction(QString::fromLatin1(caption));
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    QMenu* file = addMenu("mnuFile", "&File");
    addItem(file, "mnuFileNew", "&New", [this] {
        NewCommand(state_, *host_);
    })->setShortcut(QKeySequence::New);
    addItem(file, "mnuFileOpen", "&Open...", [this] {
        OpenProject(state_, *host_);
    })->setShortcut(QKeySequence::Open);
    recent_ = new RecentFilesMenu(
        [this](const std::string& path) { OpenProjectPath(FromPath(path)); }, file);
    file->addMenu(recent_);
    addItem(file, "mnuFileSave", "&Save", [this] {
        SaveProject(state_, *host_);
    })->setShortcut(QKeySequence::Save);
    addItem(file, "mnuFileSaveas", "Save &As...", [this] {
        SaveProjectAs(state_, *host_);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // An item whose hook is missing is left out of the menu altogether. Validate and Start are put
    // in regardless, and RunCommand says so when they have no hook.
    if (hooks_.ExportInstrument)
        addItem(file, "mnuFileExportInstrument", "Export &instrument...",
                [this] { RunCommand(hooks_.ExportInstrument, "Export instrument"); });
    if (hooks_.RenderPerformance)
        addItem(file, "mnuFileRenderPerformance", "Render &performance...",
                [this] { RunCommand(hooks_.RenderPerformance, "Render performance"); });
    file->addSeparator()->setObjectName(QStringLiteral("mnuLinePreferences"));
    addItem(file, "mnuFilePreferences", "Pr&eferences...", [this] { ShowPreferences(); });
    file->addSeparator()->setObjectName(QStringLiteral("mnuLine1"));
    // Goes through close(), so closeEvent asks about unsaved changes just as for the window's own
    // close button.
    addItem(file, "mnuFileExit", "E&xit", [this] {
        close();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    BuildEditMenu();

    QMenu* generate = addMenu("mnuGenerate", "&Generate");
    addItem(generate, "mnuGenerateValidate", "&Validate",
            [this] { RunCommand(hooks_.Validate, "Validation"); });
    addItem(generate, "mnuGenerateStart", "&Start...", [this] {
        RunCommand(hooks_.Generate, "Generating sample files");
    })->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
    // kNoSource opens the dialog for no particular cell; the cell menu passes its own cell
    // instead.
    addItem(generate, "mnuGenerateKeyboard", "&Keyboard...",
            [this] { OpenKeyboardDialog(kNoSource); });
    if (hooks_.Scope)
        addItem(generate, "mnuGenerateScope", "S&cope",
                [this] { RunCommand(hooks_.Scope, "The scope"); });
    if (hooks_.Preview)
        addItem(generate, "mnuGeneratePreview", "&Preview",
                [this] { RunCommand(hooks_.Preview, "Preview"); });

    QMenu* help = addMenu("mnuHelp", "&Help");
    addItem(help, "mnuHelpContents", "&Contents", [this] {
        services_.ShowHelp(HelpContext::Contents);
    })->setShortcut(QKeySequence(Qt::Key_F1));
    addItem(help, "mnuHelpSearch", "&Search for Help on...",
            [this] { services_.ShowHelpSearch(); });
    addItem(help, "mnuHelpHowto", "&How to Use Help", [this] { services_.ShowHelpOnHelp(); });
    help->addSeparator()->setObjectName(QStringLiteral("mnuLine3"));
    addItem(help, "mnuHelpAbout", "&About Corvane...", [this] {
        AboutWindow about(*resources_, ReadSystemFacts(), this);
        services_.ExecDialog(about);
    });
}

void MainWindow::BuildEditMenu() {
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    edit->menuAction()->setObjectName(QStringLiteral("mnuEdit"));
    // The stack makes these actions itself, so they are greyed out and named according to what
    // there is to undo or redo, with no code here.
    QAction* undo = undoStack_->createUndoAction(this, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("mnuEditUndo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = undoStack_->createRedoAction(this, QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("mnuEditRedo"));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addAction(undo);
    edit->addAction(redo);
}

// Makes an icon and a caption for each cell in index order, at the default scale. LayoutGrid comes
// after the loop, as it waits for the last pair, and the descriptions last, as they are set on
// every icon.
void MainWindow::BuildGrid() {
    const QPixmap empty = resources_->ModuleIcon(kEmptyCell);
    for (int k = 0; k < kCellCount; ++k) {
        auto* icon = new CellIcon(*this, k, canvas_);
        icon->setPixmap(empty);
        icon->move(GridOrigin(canvas_->size()) + IconPosition(k));
        icon->show();
        icons_[k] = icon;

        auto* label = new QLabel(canvas_);
        label->setObjectName(QStringLiteral("lblScreenLabel%1").arg(k));
        label->setFixedSize(kLabelSize);
        label->setFont(SmallFont());
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        if (!DarkTheme()) {
            palette.setColor(QPalette::Window, kLabelBackground);
            palette.setColor(QPalette::WindowText, Qt::black);
        } else {
            palette.setColor(QPalette::Window, palette.color(QPalette::Button));
            palette.setColor(QPalette::WindowText, palette.color(QPalette::ButtonText));
        }
        label->setPalette(palette);
        label->move(LabelPosition(k));
        // An empty cell has no caption; RefreshCell shows the label once the record has an
        // identifier.
        label->hide();
        labels_[k] = label;
    }
    LayoutGrid();
    canvas_->setAccessibleName(QStringLiteral("Patch grid"));
    canvas_->setAccessibleDescription(
        QStringLiteral("Ten cells in two rows of five; arrow keys move between them"));
    RefreshDescriptions();
}

void MainWindow::LayoutGrid() {
    // The canvas can be resized before BuildGrid has run. The arrays are filled in order, so the
    // last icon and the last label stand for all the others.
    if (!icons_[kCellCount - 1] || !labels_[kCellCount - 1]) return;
    const QSize area = canvas_->size();
    const qreal scale = GridScale(area);
    const QPoint origin = GridOrigin(area);
    auto place = [&](QPoint at) {
        // Scales first, rounds to whole pixels, then adds the origin, which is already in pixels.
        // At a scale of 1.5 a coordinate of 21 becomes 31.5 and then 32.
        return origin + QPoint(qRound(at.x() * scale), qRound(at.y() * scale));
    };
    auto sized = [scale](QSize size) {
        return QSize(qRound(size.width() * scale), qRound(size.height() * scale));
    };
    // Starts from the unscaled font each time; scaling the label's present font would add up over
    // a series of resizes.
    QFont font = SmallFont();
    font.setPointSizeF(font.pointSizeF() * scale);
    for (int k = 0; k < kCellCount; ++k) {
        icons_[k]->setFixedSize(sized(QSize(kIconSize, kIconSize)));
        icons_[k]->move(place(IconPosition(k)));
        labels_[k]->setFixedSize(sized(kLabelSize));
        labels_[k]->setFont(font);
        labels_[k]->move(place(LabelPosition(k)));
    }
    // A resize that only shifts the origin ends here, as the pictures and texts still fit their
    // widgets.
    if (scale == scale_) return;
    // Must be stored before the refresh, since RefreshCell takes the picture's size from scale_.
    scale_ = scale;
    // The pictures and the labels' shortened texts are made anew for the new size.
    for (int k = 0; k < kCellCount; ++k) RefreshCell(k);
}

// Runs once after construction, and the order matters: the settings first, as the folder, the help
// file and the window's place are read from them, then the window, the splash over it, the new
// patch, and last a kept copy or the project named at start.
void MainWindow::StartUp(const QString& openPath) {
    // The install puts the engine, cvnrender and the launcher beside the editor, so that is the
    // installation folder to record, whatever folder the desktop started the editor in.
    InitSettings(QCoreApplication::applicationDirPath().toStdString());
    state_.InstallDirectory = NormDir(GetIni(kInstallationDirectoryKey));
    SetHelpFile(ResolveHelpFile(state_.InstallDirectory));
    state_.CurrentFile = kUntitled;

    // Before show(), so the window does not appear in one place and jump to another.
    RestoreWindowPosition();
    SetModified(false);
    show();
    // The grid has the keyboard from the start, its current cell framed.
    FocusCell(state_.CurrentCell);

    SplashWindow splash(services_, *resources_, this);
    if (!SplashWaitsForContinue()) {
        // Chosen in the preferences: the splash goes by itself after a moment.
        auto* timer = new QTimer(&splash);
        timer->setObjectName(QStringLiteral("tmrSplashContinue"));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, &splash, &QDialog::accept);
        timer->start(kSplashShownMs);
    }
    services_.ExecDialog(splash);
    // A signal handled during the splash has set the status. Nothing more is set up, and main
    // returns that status without entering the event loop.
    if (stopStatus_ != 0) return;
    // By now the window manager has framed the window, and may have put the client where the
    // frame was meant to go: the frame goes back to the saved place, so that it does not drift
    // by the frame's size on every start.
    if (isVisible() && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) &&
        pos() != restoredPosition_)
        move(restoredPosition_);

    TheDefaultCells();
    TheCatalogue();
    QApplication::setApplicationName(QString::fromLatin1(kAppTitle));
    // Before Attach, so that the attached tools find a patch in place.
    NewProject(state_, *host_);
    if (hooks_.Attach) hooks_.Attach(*this);
    FocusCell(state_.CurrentCell);

    // An editor stopped by a signal kept its unsaved changes: offered once, before anything
    // else is opened.
    if (OfferRecoveryCopy()) return;
    if (!openPath.isEmpty()) {
        // OpenProject asks the host for a file name, and CommandAdapter answers it with this path.
        // In this way the start-up project goes through the same steps as File, Open.
        openAtStart_ = openPath;
        OpenProject(state_, *host_);
        // OpenProject may end without asking for a name; a path left here would then silently
        // answer the next File, Open.
        openAtStart_.clear();
    }
}

// True means the user chose the copy, and StartUp then leaves the project named at start unopened.
// No recorded copy, a file that is gone and a No all give false, and start-up goes on.
bool MainWindow::OfferRecoveryCopy() {
    const std::string copy = GetIni(kRecoveryFileKey);
    if (copy.empty()) return false;
    // Cleared before the question, so the copy is offered once whatever the answer is and however
    // the opening goes. The file itself is not deleted here.
    PutIni(kRecoveryFileKey, "");
    if (!FileExists(copy)) return false;
    const std::string question = std::string(kAppTitle) +
                                 " was stopped before the changes to the patch were saved. They "
                                 "were kept in\n" +
                                 copy + "\n\nOpen them now?";
    if (!services_.AskYesNo(this, ToQString(question))) return false;
    OpenProjectFile(state_, *host_, copy);
    return true;
}

void MainWindow::StopForSignal(int signal) {
    if (stopStatus_ != 0) return;
    // The usual exit status of a program ended by a signal: 143 for SIGTERM, which is 15. As it is
    // not zero it also marks the stop as under way, so a second signal returns above.
    stopStatus_ = 128 + signal;
    StopAllEngineProcesses();
    // No question can be asked at this point and closeEvent is not gone through, so unsaved
    // changes go into a copy that the next start offers.
    if (state_.Modified) {
        std::string why;
        const std::string copy = WriteRecoveryCopy(state_.Cells, state_.CurrentFile, &why);
        // An empty name means no copy was written; the setting is then left alone instead of
        // pointing at nothing.
        if (!copy.empty()) PutIni(kRecoveryFileKey, copy);
    }
    QApplication::exit(stopStatus_);
}

void MainWindow::RestoreWindowPosition() {
    bool xOk = false, yOk = false;
    const int x = ToQString(GetIni(kWindowXPositionKey)).trimmed().toInt(&xOk);
    const int y = ToQString(GetIni(kWindowYPositionKey)).trimmed().toInt(&yOk);
    // Each coordinate falls back by itself: a stored x that is no number beside a y of 70 gives
    // 100,70.
    normalPosition_ = QPoint(xOk ? x : 100, yOk ? y : 50);
    // Kept apart because moveEvent overwrites normalPosition_ as soon as the window manager moves
    // the window, and StartUp still needs the saved place after the splash.
    restoredPosition_ = normalPosition_;
    move(normalPosition_);
    // Beside the position, the size; a size smaller than the window can be is grown to that.
    bool widthOk = false, heightOk = false;
    const int width = ToQString(GetIni(kWindowWidthKey)).trimmed().toInt(&widthOk);
    const int height = ToQString(GetIni(kWindowHeightKey)).trimmed().toInt(&heightOk);
    // The size is used only as a pair: if either number is unreadable or not positive, the window
    // keeps the size it has.
    if (widthOk && heightOk && width > 0 && height > 0) {
        normalSize_ = QSize(width, height);
        resize(normalSize_);
    }
}

void MainWindow::SaveWindowPosition() {
    // A minimised or maximised window stores where it would stand when restored.
    const bool normal =
        !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    const QPoint position = normal ? pos() : normalPosition_;
    PutIni(kWindowXPositionKey, std::to_string(position.x()));
    PutIni(kWindowYPositionKey, std::to_string(position.y()));
    // normalSize_ is still invalid when no size was restored and no resize was seen in the normal
    // state; the present size is then the best there is.
    const QSize size = normal || !normalSize_.isValid() ? this->size() : normalSize_;
    PutIni(kWindowWidthKey, std::to_string(size.width()));
    PutIni(kWindowHeightKey, std::to_string(size.height()));
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Only the normal state is recorded, so the last normal place survives maximising and
    // minimising for SaveWindowPosition. resizeEvent does the same for the size.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        normalPosition_ = pos();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        normalSize_ = size();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Everything that may stop the closing comes first; the position is saved and the help closed
    // only once the window is sure to go.
    if (!MayClose(state_, *host_)) {
        event->ignore();
        return;
    }
    SaveWindowPosition();
    CloseHelp();
    event->accept();
}

void MainWindow::SetModified(bool modified) {
    // The qualifier is needed: inside the class the bare name finds this member, which takes one
    // argument, and not the model's function.
    corvane::SetModified(state_, *host_, modified);
}

void MainWindow::UpdateCaption() {
    setWindowTitle(ToQString(CaptionText(state_)));
    // The caption shortens a long name; the status line shows it whole, with its folder.
    const QString path = FromPath(state_.CurrentFile);
    // The slash at the end keeps a neighbouring folder out: with a home of /home/user,
    // /home/user2/a.cvn stays whole, while /home/user/songs/a.cvn becomes ~/songs/a.cvn.
    const QString home = QDir::homePath() + QLatin1Char('/');
    const QString name = state_.CurrentFile == kUntitled ? QString::fromLatin1(kUntitled)
                         : path.startsWith(home) ? QStringLiteral("~/") + path.mid(home.size())
                                                 : path;
    fileName_->setText(name);
    fileName_->setToolTip(path);
    // Every change of the patch ends in a caption update.
    if (hooks_.PatchChanged) hooks_.PatchChanged(*this, state_);
}

void MainWindow::RefreshCell(int cell) {
    if (!InGrid(cell)) return;
    const CellRecord& record = state_.Cells[cell];
    icons_[cell]->setPixmap(resources_->ModuleIcon(record.TypeCode, scale_));
    // Asked for even when the picture stays the same, because the details painted over it come
    // from the record and may have changed.
    icons_[cell]->update();
    const QString identifier = ToQString(record.Identifier);
    // The first 9 characters, elided further only where they are too wide for the label.
    QLabel* label = labels_[cell];
    label->setText(QFontMetrics(label->font())
                       .elidedText(identifier.left(9), Qt::ElideRight, label->width() - 2));
    label->setToolTip(identifier);
    label->setAccessibleName(identifier);
    label->setVisible(!identifier.isEmpty());
    // All cells and not just this one, since the texts name connections, and a change here can
    // alter what a neighbour says.
    RefreshDescriptions();
}

void MainWindow::RefreshDescriptions() {
    for (int k = 0; k < kCellCount; ++k) {
        icons_[k]->setToolTip(ToQString(CellToolTip(state_.Cells, k)));
        icons_[k]->setAccessibleName(ToQString(CellAccessibleName(state_.Cells, k)));
        QString description = ToQString(CellAccessibleDescription(state_.Cells, k));
        // A module carried by the keyboard says so, and how to set it down.
        if (keyboard_.CarriedCell() == k)
            description = (keyboard_.Carrying() == GridKeyboard::Carry::Move
                               ? QStringLiteral("Being moved")
                               : QStringLiteral("Being connected")) +
                          QStringLiteral(": Enter on a cell sets it down, Escape puts it back. ") +
                          description;
        icons_[k]->setAccessibleDescription(description);
    }
    // The status line says what the keyboard carries, and how to set it down.
    const int carried = keyboard_.CarriedCell();
    if (carried >= 0 && InGrid(carried)) {
        statusBar()->showMessage(ToQString(CarryStatusText(
            state_.Cells, carried, keyboard_.Carrying() == GridKeyboard::Carry::Move)));
        // Remembers that the message in the status bar is the carry text, so that the branch below
        // clears this one and leaves a message from elsewhere alone.
        carryShown_ = true;
    } else if (carryShown_) {
        statusBar()->clearMessage();
        carryShown_ = false;
    }
}

void MainWindow::RedrawAll() {
    services_.SetBusy(true);
    for (int k = 0; k < kCellCount; ++k) RefreshCell(k);
    DrawConnections();
    services_.SetBusy(false);
}

// For changes that leave the modules alone but not their connections: the lines, the input tags
// and the texts are renewed, the pixmaps are not.
void MainWindow::DrawConnections() {
    canvas_->update();
    // The icons tag their connected inputs, and their texts name the connections.
    for (CellIcon* icon : icons_) icon->update();
    RefreshDescriptions();
}

void MainWindow::IconPressed(int /*cell*/, Qt::MouseButton /*button*/, QPoint position) {
    // In the icon's own pixels, which grow with the scale. IconMoved compares against it, and
    // StartDrag makes the drag's hot spot of it.
    mouseDown_ = position;
    state_.DragArmed = true;
}

void MainWindow::IconMoved(int cell, Qt::MouseButtons buttons, QPoint position) {
    // Before the tests below, because the current cell follows the pointer with no button held as
    // well.
    state_.CurrentCell = static_cast<std::int16_t>(cell);
    if (!state_.DragArmed || !(buttons & Qt::LeftButton)) return;
    if (!state_.Cells[state_.CurrentCell].IsOccupied()) return;
    const QPoint moved = position - mouseDown_;
    // Either direction is enough by itself: a move of 3,3 is still a click, a move of 4,0 a drag.
    if (std::abs(moved.x()) >= kDragDistance || std::abs(moved.y()) >= kDragDistance)
        StartDrag(cell);
}

void MainWindow::IconReleased(int cell, Qt::MouseButton button) {
    // A release with nothing armed, such as one whose press went elsewhere, opens no menu.
    if (!state_.DragArmed) return;
    state_.CurrentCell = static_cast<std::int16_t>(cell);
    const bool occupied = state_.Cells[cell].IsOccupied();
    // The left button opens the menu that fits the cell. The right button goes straight to the
    // module's dialog, and on an empty cell it does nothing.
    if (button == Qt::LeftButton) {
        if (occupied)
            ShowModifyMenu();
        else
            ShowNewMenu();
    } else if (button == Qt::RightButton && occupied) {
        OpenModuleDialog();
    }
}

void MainWindow::StartDrag(int cell) {
    // Owned by the drag once it is set there, and the drag is cleaned up by Qt after exec, so
    // neither is deleted here.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kCellMimeType), QByteArray::number(cell));
    auto* drag = new QDrag(icons_[cell]);
    drag->setMimeData(mime);
    // The module as its cell shows it: its own waveform, envelope shape or format.
    const CellRecord& record = state_.Cells[cell];
    drag->setPixmap(
        QPixmap::fromImage(CellPicture(resources_->ModuleIcon(record.TypeCode), record)));
    // The press was measured on the scaled icon, while this pixmap is made at the default size: at
    // a scale of 2 a press at 40,20 becomes 20,10.
    drag->setHotSpot(mouseDown_ / scale_);
    // Blocks until the button is released, and the result is not needed: the cell dropped on
    // queues DropOnCell, which changes the patch after this call has returned.
    drag->exec(Qt::MoveAction);
}

void MainWindow::DropOnCell(int source, int target) {
    // The rule is asked again at the drop, since the hint was only a picture. Up to Apply nothing
    // in the patch is touched, so a No or a cancelled dialog leaves no trace and no undo step.
    const DropOutcome outcome = DecideDrop(state_.Cells, source, target);
    if (outcome.Action == DropAction::Refuse) return;
    if (outcome.Action == DropAction::Move) {
        Apply(MoveChange(state_.Cells, source, target));
        return;
    }
    if (outcome.AsksFeedback &&
        !services_.AskYesNo(this, ToQString(FeedbackQuestion(state_.Cells[source]))))
        return;
    ConnectDialog dialog(services_, *resources_, state_.Cells, source, target, this);
    if (services_.ExecDialog(dialog) != QDialog::Accepted) return;
    Apply(ConnectChange(
        state_.Cells,
        {static_cast<std::int16_t>(source), static_cast<std::int16_t>(dialog.SelectedOutput())},
        {static_cast<std::int16_t>(target), static_cast<std::int16_t>(dialog.SelectedInput())}));
}

void MainWindow::ShowNewMenu() {
    QAction* chosen = Popup(resources_->NewMenu());
    const int typeCode = ResourceWindow::TypeCodeOfNewItem(chosen);
    // A choice that places nothing gives no change, so Apply returns false and the pending state
    // is left as it was.
    if (!Apply(PlaceChange(state_.Cells, state_.CurrentCell, typeCode))) return;
    ClearPending(state_);
}

void MainWindow::ShowModifyMenu() {
    const CellRecord& cell = state_.Cells[state_.CurrentCell];
    // The menu belongs to the resource window and is used again for other cells, so whatever is
    // added below has to be taken off after the popup, or it would pile up.
    QMenu& menu = resources_->BuildModifyMenu(cell, CanPlaySample(cell));
    // Beside the contract's items: the key rule of a module that can follow the key, and the scope.
    QAction* keyboard = nullptr;
    if (CanFollowKey(cell.TypeCode)) {
        keyboard = menu.addAction(QStringLiteral("&Keyboard..."));
        keyboard->setObjectName(QStringLiteral("mnuModifyKeyboard"));
    }
    QAction* showInScope = nullptr;
    // A module without outputs has no signal to show, so it does not get the item.
    if (hooks_.ShowInScope && CatalogueEntry(cell.TypeCode).OutputCount > 0) {
        showInScope = menu.addAction(QStringLiteral("Show in &scope"));
        showInScope->setObjectName(QStringLiteral("mnuModifyShowInScope"));
    }
    QAction* chosen = Popup(menu);
    if (keyboard) {
        menu.removeAction(keyboard);
        // Deleted later and not at once, because chosen may be this very action and is compared
        // with it just below.
        keyboard->deleteLater();
        if (chosen == keyboard) {
            OpenKeyboardDialog(state_.CurrentCell);
            // Already dealt with, so the chain for the menu's standing items must not look at it
            // again.
            chosen = nullptr;
        }
    }
    if (showInScope) {
        menu.removeAction(showInScope);
        showInScope->deleteLater();
        if (chosen == showInScope) {
            RunCommand(hooks_.ShowInScope, "The scope");
            chosen = nullptr;
        }
    }
    if (chosen && chosen->isEnabled()) {
        if (chosen == resources_->ExpandAction())
            OpenModuleDialog();
        else if (chosen == resources_->DeleteAction())
            DeleteModule();
        else if (chosen == resources_->PlayAction())
            PlaySample();
        else if (int input = ResourceWindow::InputOfRemoveItem(chosen); input > 0)
            RemoveInput(input);
    }
    // Each path through the function comes here, so the branches above must not return early.
    resources_->TrimModifyMenu();
}

// Reached with a cell from that cell's menu and with kNoSource from the Generate menu. The
// dialog's settings go in as one change, so a single Undo takes them back.
void MainWindow::OpenKeyboardDialog(int cell) {
    KeyboardDialog dialog(services_, state_.Cells, cell, this);
    if (services_.ExecDialog(dialog) != QDialog::Accepted) return;
    Apply(KeySettingsChange(state_.Cells, dialog.Settings()));
}

void MainWindow::OpenModuleDialog() {
    // Held in a local, so the edit goes back to the cell it began with even if the current cell
    // changes while the dialog is open.
    const int current = state_.CurrentCell;
    const int typeCode = state_.Cells[current].TypeCode;
    if (hooks_.EditModule && IsModuleType(typeCode)) {
        // The hook edits a copy. Only when it returns true is the copy compared with the patch and
        // turned into an undoable change, so cancelling needs no restoring.
        CellRecord edited = state_.Cells[current];
        if (hooks_.EditModule(this, state_, edited))
            Apply(SettingsChange(state_.Cells, current, edited));
    } else if (IsModuleType(typeCode)) {
        NotAvailable(
            QStringLiteral("The %1 dialog").arg(ToQString(CatalogueEntry(typeCode).DisplayName)));
    }
    RefreshCell(current);
    ClearPending(state_);
}

void MainWindow::DeleteModule() {
    const std::string question = DeleteQuestion(state_.Cells[state_.CurrentCell]);
    if (!services_.AskYesNo(this, ToQString(question))) return;
    Apply(DeleteChange(state_.Cells, state_.CurrentCell));
    ClearPending(state_);
}

void MainWindow::RemoveInput(int input) {
    Apply(RemoveInputChange(state_.Cells, state_.CurrentCell, input));
}

// The edits made in this window go through here, so that each is one step of the undo history. An
// empty change, where an edit came to nothing, returns false with no step and no redraw. Pushing
// runs the command's redo at once, which is what makes the change, and also drops any steps that
// could still have been redone.
bool MainWindow::Apply(std::optional<PatchChange> change) {
    if (!change) return false;
    // Every change of the patch, undone or done again too, ends in a caption update.
    undoStack_->push(new PatchCommand(state_.Cells, std::move(*change), [this] {
        RedrawAll();
        UpdateCaption();
    }));
    return true;
}

void MainWindow::FocusCell(int cell) {
    if (InGrid(cell)) icons_[cell]->setFocus(Qt::TabFocusReason);
}

void MainWindow::OpenCellMenu(int cell) {
    if (!InGrid(cell)) return;
    state_.CurrentCell = static_cast<std::int16_t>(cell);
    // The middle of the icon, as the pointer may be anywhere. Having a value here also tells Popup
    // that the menu was opened without the mouse.
    popupAt_ = icons_[cell]->mapToGlobal(icons_[cell]->rect().center());
    if (state_.Cells[cell].IsOccupied())
        ShowModifyMenu();
    else
        ShowNewMenu();
    // Left set, it would put the next menu opened by a click on this cell instead of at the
    // pointer.
    popupAt_.reset();
}

void MainWindow::AskDeleteModule(int cell) {
    if (!InGrid(cell) || !state_.Cells[cell].IsOccupied()) return;
    // DeleteModule works on the current cell, so this must be set before the call.
    state_.CurrentCell = static_cast<std::int16_t>(cell);
    DeleteModule();
}

void MainWindow::OpenProjectPath(const QString& path) {
    OpenProjectFile(state_, *host_, ToPath(path));
}

QPoint MainWindow::PopupPosition() const {
    return popupAt_ ? *popupAt_ : QCursor::pos();
}

QAction* MainWindow::Popup(QMenu& menu) {
    if (popupAt_) {
        // Opened from the keyboard: its first item is the current one once the menu is up, so
        // that Return chooses it at once rather than only after an arrow key.
        QTimer::singleShot(0, &menu, [&menu] {
            // By the time the timer fires the menu may have been closed, or the pointer may have
            // made an item current; neither is overridden.
            if (!menu.isVisible() || menu.activeAction()) return;
            for (QAction* item : menu.actions())
                if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
                    menu.setActiveAction(item);
                    return;
                }
        });
    }
    // Does not return until the menu is closed, which is why the timer above has to be started
    // beforehand.
    return services_.ExecPopup(menu, PopupPosition());
}

void MainWindow::PlaySample() {
    const CellRecord& cell = state_.Cells[state_.CurrentCell];
    // The hook gets both the full path found through the settings and the name as the module
    // stores it.
    if (hooks_.PlaySampleFile)
        hooks_.PlaySampleFile(this, SampleFilePathInSettings(cell.SampleFileName),
                              cell.SampleFileName);
    else
        NotAvailable(QStringLiteral("Playing sample files"));
}

void MainWindow::RunCommand(const EditorHooks::Command& command, const char* what) {
    // The hook may be unset for an item that is in the menu all the same; the text then opens the
    // message, as in "Validation is not available yet."
    if (command)
        command(this, state_);
    else
        NotAvailable(QString::fromLatin1(what));
}

void MainWindow::ShowPreferences() {
    frmPreferences dialog(services_, this);
    services_.ExecDialog(dialog);
}

void MainWindow::NotAvailable(const QString& what) {
    services_.ShowInformation(this, what + QStringLiteral(" is not available yet."));
}

}  // namespace corvane

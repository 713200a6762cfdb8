// What the window tests share: menu items by name, and a started main window in a scratch
// folder.
#pragma once

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

#include "editor/platform/help.h"
#include "editor/ui/orla.h"
#include "scripted_platform.h"

namespace corvane {

// Chooses the item of that object name from a menu or its sub-menus.
std::function<QAction*(QMenu&)> ChooseItem(const QString& objectName);
// Looks for an item by object name in a menu and its sub-menus.
QAction* FindItem(QMenu& menu, const QString& objectName);

// A scratch folder that is both the current directory and the settings' home.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
    QString previous_;
    QByteArray previousHome_;
};

// A main window after start-up, with the splash continued.
std::unique_ptr<MainWindow> StartedWindow(ScriptedPlatform& services, EditorHooks hooks = {});

// What every window test starts and ends with: before each test a scratch folder and the
// scripted platform (the test starts the window it wants), after it the window, the help
// window, the platform and the folder gone in that order.
class WindowTestBase : public QObject {
  protected:
    void SetUpBed() {
        scratch_ = std::make_unique<ScratchFolder>();
        services_ = std::make_unique<ScriptedPlatform>();
    }
    // Tears down; returns the calls on the platform that the test did not script, joined, as
    // they stood before the window closed ("" when there were none).
    QString TearDownBed() {
        const QString unexpected = services_->unexpected.join(QStringLiteral("; "));
        window_.reset();
        CloseHelp();
        services_.reset();
        scratch_.reset();
        return unexpected;
    }

    std::unique_ptr<ScratchFolder> scratch_;
    std::unique_ptr<ScriptedPlatform> services_;
    std::unique_ptr<MainWindow> window_;
};

// The icon of a cell.
CellIcon* Icon(MainWindow& window, int cell);
// Presses and releases a button on a cell's icon.
void ClickCell(MainWindow& window, int cell, Qt::MouseButton button = Qt::LeftButton);

}  // namespace corvane

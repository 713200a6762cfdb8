// What the window tests share: menu items by name, and a started main window in a scratch
// folder.
#pragma once

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

#include "orla.h"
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
};

// A main window after start-up, with the splash continued.
std::unique_ptr<MainWindow> StartedWindow(ScriptedPlatform& services, EditorHooks hooks = {});

// The icon of a cell.
CellIcon* Icon(MainWindow& window, int cell);
// Presses and releases a button on a cell's icon.
void ClickCell(MainWindow& window, int cell, Qt::MouseButton button = Qt::LeftButton);

}  // namespace corvane

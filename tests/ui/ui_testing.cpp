// What the window tests share: menu items by name and a started main window.
#include "ui_testing.h"

#include <QDialog>
#include <QMenu>
#include <QTest>

namespace corvane {

// Looks up menu items by object name, and starts and clicks a main window. ChooseItem wraps
// FindItem as a function that answers a popup menu, while ClickCell reaches its cell through Icon.
// The ScratchFolder has to be made before StartedWindow is called, so that start-up already runs
// inside it.
QAction* FindItem(QMenu& menu, const QString& objectName) {
    for (QAction* item : menu.actions()) {
        if (item->objectName() == objectName) return item;
        if (item->menu())
            if (QAction* inner = FindItem(*item->menu(), objectName)) return inner;
    }
    return nullptr;
}

std::function<QAction*(QMenu&)> ChooseItem(const QString& objectName) {
    return [objectName](QMenu& menu) { return FindItem(menu, objectName); };
}

ScratchFolder::ScratchFolder() : previous_(QDir::currentPath()) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
    QDir::setCurrent(dir_.path());
}

ScratchFolder::~ScratchFolder() {
    // Leaves the folder before dir_ is destroyed, which happens after this body and removes the
    // directory.
    QDir::setCurrent(previous_);
}

std::unique_ptr<MainWindow> StartedWindow(ScriptedPlatform& services, EditorHooks hooks) {
    auto window = std::make_unique<MainWindow>(services, std::move(hooks));
    window->StartUp();
    return window;
}

CellIcon* Icon(MainWindow& window, int cell) {
    return window.findChild<CellIcon*>(QStringLiteral("imgScreenIcon%1").arg(cell));
}

void ClickCell(MainWindow& window, int cell, Qt::MouseButton button) {
    QTest::mouseClick(Icon(window, cell), button, Qt::NoModifier, QPoint(16, 16));
}

}  // namespace corvane

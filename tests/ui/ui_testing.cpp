// What the window tests share: scripted platform services and a started main window.
#include "ui_testing.h"

#include <QDialog>
#include <QMenu>
#include <QTest>

namespace corvane {

CommandHost::Answer ScriptedServices::AskYesNoCancel(QWidget*, const QString& question) {
    questions << question;
    if (yesNoCancel.empty()) {
        unexpected << "question: " + question;
        return CommandHost::Answer::Cancel;
    }
    const CommandHost::Answer answer = yesNoCancel.front();
    yesNoCancel.pop_front();
    return answer;
}

bool ScriptedServices::AskYesNo(QWidget*, const QString& question) {
    questions << question;
    if (yesNo.empty()) {
        unexpected << "question: " + question;
        return false;
    }
    const bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
}

void ScriptedServices::ShowError(QWidget*, const QString& message) {
    errors << message;
}

void ScriptedServices::ShowInformation(QWidget*, const QString& message) {
    notices << message;
}

QString ScriptedServices::AskOpenFileName(QWidget*) {
    if (openNames.empty()) {
        unexpected << "open dialog";
        return {};
    }
    QString name = openNames.front();
    openNames.pop_front();
    return name;
}

QString ScriptedServices::AskSaveFileName(QWidget*, const QString& initialName) {
    if (saveNames.empty()) {
        unexpected << "save dialog for " + initialName;
        return {};
    }
    QString name = saveNames.front();
    saveNames.pop_front();
    return name;
}

int ScriptedServices::ExecDialog(QDialog& dialog) {
    dialogs << dialog.objectName();
    if (onDialog) return onDialog(dialog);
    if (dialog.objectName() == QLatin1String("frmSplash")) return QDialog::Accepted;
    unexpected << "dialog " + dialog.objectName();
    return QDialog::Rejected;
}

QAction* ScriptedServices::ExecPopup(QMenu& menu, const QPoint&) {
    popups << menu.objectName();
    if (onPopup) return onPopup(menu);
    unexpected << "menu " + menu.objectName();
    return nullptr;
}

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
    QDir::setCurrent(previous_);
}

std::unique_ptr<MainWindow> StartedWindow(ScriptedServices& services, EditorHooks hooks) {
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

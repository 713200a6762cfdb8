// What the window tests share: platform services that answer from a script and record what
// was asked, and a started main window in a scratch folder.
#pragma once

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

#include "orla.h"
#include "services.h"

namespace corvane {

class ScriptedServices : public UiServices {
  public:
    CommandHost::Answer AskYesNoCancel(QWidget* parent, const QString& question) override;
    bool AskYesNo(QWidget* parent, const QString& question) override;
    void ShowError(QWidget* parent, const QString& message) override;
    void ShowInformation(QWidget* parent, const QString& message) override;
    QString AskOpenFileName(QWidget* parent) override;
    QString AskSaveFileName(QWidget* parent, const QString& initialName) override;
    int ExecDialog(QDialog& dialog) override;
    QAction* ExecPopup(QMenu& menu, const QPoint& globalPosition) override;
    void SetBusy(bool) override {}

    // Answers, used in order; a question with no answer left is recorded in unexpected.
    std::deque<CommandHost::Answer> yesNoCancel;
    std::deque<bool> yesNo;
    std::deque<QString> openNames;
    std::deque<QString> saveNames;
    // How a modal dialog is handled: gets the dialog, returns its result. Unset: the splash is
    // continued, any other dialog is unexpected and rejected.
    std::function<int(QDialog&)> onDialog;
    // Which item of a pop-up menu is chosen (nullptr for none). Unset: unexpected.
    std::function<QAction*(QMenu&)> onPopup;

    QStringList questions;  // every question, in order
    QStringList errors;
    QStringList notices;
    QStringList dialogs;     // object names of the dialogs shown
    QStringList popups;      // object names of the menus popped up
    QStringList unexpected;  // whatever nothing in the script answered
};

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
std::unique_ptr<MainWindow> StartedWindow(ScriptedServices& services, EditorHooks hooks = {});

// The icon of a cell.
CellIcon* Icon(MainWindow& window, int cell);
// Presses and releases a button on a cell's icon.
void ClickCell(MainWindow& window, int cell, Qt::MouseButton button = Qt::LeftButton);

}  // namespace corvane

// The platform's services the windows use: message boxes, file dialogs, modal windows and
// pop-up menus. The windows reach them only through this class, so that tests can answer a
// question or pick a menu item without a real dialog.
#pragma once

#include <QString>

#include "commands.h"

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace corvane {

class UiServices {
  public:
    virtual ~UiServices() = default;

    // "Save changes to ...?": question icon, Yes, No and Cancel.
    virtual CommandHost::Answer AskYesNoCancel(QWidget* parent, const QString& question);
    // A question with Yes and No, No being the default button; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& question);
    // An error: exclamation icon and OK.
    virtual void ShowError(QWidget* parent, const QString& message);
    // A notice: information icon and OK.
    virtual void ShowInformation(QWidget* parent, const QString& message);
    // The project file dialogs; "" when cancelled.
    virtual QString AskOpenFileName(QWidget* parent);
    virtual QString AskSaveFileName(QWidget* parent, const QString& initialName);
    // Shows a dialog modally and returns its result (QDialog::Accepted or Rejected).
    virtual int ExecDialog(QDialog& dialog);
    // Pops a menu up at a screen position and returns the chosen item, or nullptr.
    virtual QAction* ExecPopup(QMenu& menu, const QPoint& globalPosition);
    // The hourglass while a file is read or written.
    virtual void SetBusy(bool busy);
};

}  // namespace corvane

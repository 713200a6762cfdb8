// The one test double of the platform: answers from a script and records what was asked.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "editor/platform/platform_services.h"

namespace corvane {

class ScriptedPlatform : public PlatformServices {
  public:
    ScriptedPlatform() = default;
    ~ScriptedPlatform() override;
    ScriptedPlatform(const ScriptedPlatform&) = delete;
    ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

    CommandHost::Answer AskYesNoCancel(QWidget* parent, const QString& question) override;
    bool AskYesNo(QWidget* parent, const QString& question) override;
    void ShowError(QWidget* parent, const QString& message) override;
    // The message goes to errors as ShowError's does, the detail to errorDetails.
    void ShowErrorWithDetail(QWidget* parent, const QString& message,
                             const QString& detail) override;
    void ShowInformation(QWidget* parent, const QString& message) override;
    // Recorded among the notices, with onInformation run while it is "up".
    void ShowPlaying(QWidget* parent, const QString& message, QProcess& player) override;
    QString AskOpenFileName(QWidget* parent) override;
    QString AskSaveFileName(QWidget* parent, const QString& initialName) override;
    int ExecDialog(QDialog& dialog) override;
    QAction* ExecPopup(QMenu& menu, const QPoint& globalPosition) override;
    void SetBusy(bool) override {}
    // Recorded, then shown in the real help window (which is closed with this double).
    void ShowHelp(HelpContext topic) override;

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
    QStringList errorDetails;  // of the errors shown with a detail, in order
    QStringList notices;
    std::vector<int> helpTopics;  // context numbers
    // Looks at the state while a notice is "up" (a sample playing, say).
    std::function<void()> onInformation;
    QStringList dialogs;     // object names of the dialogs shown
    QStringList popups;      // object names of the menus popped up
    QStringList unexpected;  // whatever nothing in the script answered
};

}  // namespace corvane

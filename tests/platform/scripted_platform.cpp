// The one test double of the platform: scripted answers, recorded questions.
#include "scripted_platform.h"

#include <QDialog>
#include <QMenu>

#include "editor/platform/help.h"

namespace corvane {

// Takes each answer from the front of a queue or from a callback the test has set, and logs the
// question first, so the log is complete even when no answer is left. An unanswered question goes
// to unexpected and gets the declining answer, which lets the code under test carry on and the
// test fail later with a readable list. The help window is real, so it is closed here.
ScriptedPlatform::~ScriptedPlatform() {
    CloseHelp();
}

CommandHost::Answer ScriptedPlatform::AskYesNoCancel(QWidget*, const QString& question) {
    questions << question;
    // Checked before front(), which is undefined on an empty deque.
    if (yesNoCancel.empty()) {
        unexpected << "question: " + question;
        return CommandHost::Answer::Cancel;
    }
    const CommandHost::Answer answer = yesNoCancel.front();
    yesNoCancel.pop_front();
    return answer;
}

bool ScriptedPlatform::AskYesNo(QWidget*, const QString& question) {
    questions << question;
    if (yesNo.empty()) {
        unexpected << "question: " + question;
        return false;
    }
    const bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
}

void ScriptedPlatform::ShowError(QWidget*, const QString& message) {
    errors << message;
}

void ScriptedPlatform::ShowErrorWithDetail(QWidget*, const QString& message,
                                           const QString& detail) {
    errors << message;
    errorDetails << detail;
}

void ScriptedPlatform::ShowInformation(QWidget*, const QString& message) {
    notices << message;
    // Runs after the notice is recorded, so the callback can already find it in notices.
    if (onInformation) onInformation();
}

void ScriptedPlatform::ShowPlaying(QWidget*, const QString& message, QProcess&) {
    notices << message;
    if (onInformation) onInformation();
}

void ScriptedPlatform::ShowHelp(HelpContext topic) {
    helpTopics.push_back(static_cast<int>(topic));
    // The qualified call reaches the base class; without it this method would call itself.
    PlatformServices::ShowHelp(topic);
}

QString ScriptedPlatform::AskOpenFileName(QWidget*) {
    if (openNames.empty()) {
        unexpected << "open dialog";
        return {};
    }
    QString name = openNames.front();
    openNames.pop_front();
    return name;
}

QString ScriptedPlatform::AskSaveFileName(QWidget*, const QString& initialName) {
    if (saveNames.empty()) {
        unexpected << "save dialog for " + initialName;
        return {};
    }
    QString name = saveNames.front();
    saveNames.pop_front();
    return name;
}

int ScriptedPlatform::ExecDialog(QDialog& dialog) {
    dialogs << dialog.objectName();
    // A callback that is set handles every dialog, the splash included, and nothing is then added
    // to unexpected.
    if (onDialog) return onDialog(dialog);
    if (dialog.objectName() == QLatin1String("frmSplash")) return QDialog::Accepted;
    unexpected << "dialog " + dialog.objectName();
    return QDialog::Rejected;
}

QAction* ScriptedPlatform::ExecPopup(QMenu& menu, const QPoint&) {
    popups << menu.objectName();
    if (onPopup) return onPopup(menu);
    unexpected << "menu " + menu.objectName();
    return nullptr;
}

}  // namespace corvane

// What the windows ask of the platform: message boxes, file dialogs, modal windows and pop-up
// menus, help, playback, starting and stopping the engine, and the busy pointer. The windows
// reach the platform only through this class, so that tests can answer a question or pick a
// menu item without a real dialog. Every function does the real thing unless a test overrides
// it. The program makes one and hands it to the main window, which hands it on to every dialog.
#pragma once

#include <QString>
#include <string>

#include "editor/model/commands.h"
#include "editor/platform/engine_start.h"
#include "editor/platform/help_context.h"

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace corvane {

class PlatformServices {
  public:
    virtual ~PlatformServices() = default;

    // "Save changes to ...?": question icon, Yes, No and Cancel.
    virtual CommandHost::Answer AskYesNoCancel(QWidget* parent, const QString& question);
    // A question with Yes and No, No being the default button; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& question);
    // An error: exclamation icon and OK, titled "Corvane". Returns when dismissed.
    virtual void ShowError(QWidget* parent, const QString& message);
    // The same with a second, smaller text below the message: what was expected, say.
    virtual void ShowErrorWithDetail(QWidget* parent, const QString& message,
                                     const QString& detail);
    // A notice: information icon and OK, titled "Corvane". Returns when dismissed.
    virtual void ShowInformation(QWidget* parent, const QString& message);
    // The project file dialogs; "" when cancelled.
    virtual QString AskOpenFileName(QWidget* parent);
    virtual QString AskSaveFileName(QWidget* parent, const QString& initialName);
    // Shows a dialog modally and returns its result (QDialog::Accepted or Rejected).
    virtual int ExecDialog(QDialog& dialog);
    // Pops a menu up at a screen position and returns the chosen item, or nullptr.
    virtual QAction* ExecPopup(QMenu& menu, const QPoint& globalPosition);
    // The hourglass while a file is read or written, or the engine started.
    virtual void SetBusy(bool busy);

    // The help window at a topic, at its keyword search, or at its page on using help.
    virtual void ShowHelp(HelpContext topic);
    virtual void ShowHelpSearch();
    virtual void ShowHelpOnHelp();

    // Starts the engine or its launcher in folder, tied to the editor's life, and stops it as
    // Ctrl-C would (engine_start.h).
    virtual void StartEngine(QProcess& process, const std::string& program,
                             const std::string& folder,
                             QIODevice::OpenMode mode = QIODevice::ReadWrite);
    virtual void StopEngine(QProcess& process);
    // The message shown while a file plays: information icon, OK and Stop (either stops it),
    // and it closes by itself when player ends.
    virtual void ShowPlaying(QWidget* parent, const QString& message, QProcess& player);
    // Plays a sample file until the message naming shownName is dismissed (playback.h).
    virtual void PlaySampleFile(QWidget* parent, const std::string& path,
                                const std::string& shownName);
};

// Shows the busy pointer while it lives.
class BusyPointer {
  public:
    explicit BusyPointer(PlatformServices& services);
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

  private:
    PlatformServices& services_;
};

}  // namespace corvane

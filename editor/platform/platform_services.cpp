// What the windows ask of the platform, done for real.
#include "editor/platform/platform_services.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "editor/model/editor_state.h"
#include "editor/model/recent_files.h"
#include "editor/platform/help.h"
#include "editor/platform/playback.h"

namespace corvane {
namespace {

// Answers the windows' requests with modal Qt dialogs and turns each result into a plain value, so
// callers block until the user has replied. Help, engine and playback requests go straight to free
// functions. Playback comes back here: it is given this object and reports through its error and
// playing messages. The one state shared between calls is the application's stack of override
// cursors, which BusyPointer keeps balanced.
QString Title() {
    return QString::fromLatin1(kAppTitle);
}

// The dialog shows the captions of kProjectFileFilter, while the patterns behind them suit this
// system: project names match in any case, and "All files" must also match names without a dot.
QFileDialog* ProjectFileDialog(QWidget* parent, const char* title) {
    auto* dialog = new QFileDialog(parent, QString::fromLatin1(title));
    // Qt's own widget dialog is needed because the caption change below looks for a child combo
    // box, which a native dialog does not have.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ReadOnly, false);
    dialog->setNameFilters(
        {QStringLiteral("Corvane projects (*.[Cc][Vv][Nn])"), QStringLiteral("All files (*)")});
    dialog->setDefaultSuffix(QString::fromLatin1(kProjectExtension));
    // With no remembered folder the dialog keeps its own default directory.
    if (const std::string folder = LastUsedFolder(); !folder.empty())
        dialog->setDirectory(QString::fromStdString(folder));
    // The captions are replaced only if the box is found and holds exactly the two filters set
    // above; otherwise those filters' own texts stay visible.
    if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        types && types->count() == 2) {
        // The constant alternates caption and pattern, split at each bar, so items 0 and 2 are the
        // captions and 1 and 3 the patterns. value() gives an empty string rather than failing if
        // a part is absent.
        const QStringList filter = QString::fromLatin1(kProjectFileFilter).split('|');
        types->setItemText(0, filter.value(0));
        types->setItemText(1, filter.value(2));
    }
    return dialog;
}

}  // namespace

CommandHost::Answer PlatformServices::AskYesNoCancel(QWidget* parent, const QString& question) {
    const auto button = QMessageBox::question(
        parent, Title(), question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        QMessageBox::Yes);
    if (button == QMessageBox::Yes) return CommandHost::Answer::Yes;
    if (button == QMessageBox::No) return CommandHost::Answer::No;
    // Anything but Yes or No, such as closing the box, counts as Cancel.
    return CommandHost::Answer::Cancel;
}

// True only for an explicit Yes, so dismissing the box is taken as a refusal.
bool PlatformServices::AskYesNo(QWidget* parent, const QString& question) {
    return QMessageBox::question(parent, Title(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void PlatformServices::ShowError(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Warning, Title(), message, QMessageBox::Ok, parent);
    box.exec();
}

void PlatformServices::ShowErrorWithDetail(QWidget* parent, const QString& message,
                                           const QString& detail) {
    QMessageBox box(QMessageBox::Warning, Title(), message, QMessageBox::Ok, parent);
    box.setInformativeText(detail);
    box.exec();
}

void PlatformServices::ShowInformation(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Information, Title(), message, QMessageBox::Ok, parent);
    box.exec();
}

QString PlatformServices::AskOpenFileName(QWidget* parent) {
    QFileDialog* dialog = ProjectFileDialog(parent, kOpenDialogTitle);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QString chosen;
    // An empty string stands for both a cancelled dialog and an accepted one with no selection.
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().first();
    // The dialog is deleted here, after its selection has been copied out; left to its parent, one
    // more would pile up with every call.
    delete dialog;
    return chosen;
}

QString PlatformServices::AskSaveFileName(QWidget* parent, const QString& initialName) {
    QFileDialog* dialog = ProjectFileDialog(parent, kSaveDialogTitle);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type a name that does not exist yet, unlike the open dialog's
    // ExistingFile.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!initialName.isEmpty()) dialog->selectFile(initialName);
    QString chosen;
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().first();
    delete dialog;
    return chosen;
}

int PlatformServices::ExecDialog(QDialog& dialog) {
    return dialog.exec();
}

QAction* PlatformServices::ExecPopup(QMenu& menu, const QPoint& globalPosition) {
    return menu.exec(globalPosition);
}

// Override cursors stack, so each true call needs its own false call. After two true calls and one
// false, the wait cursor is still shown.
void PlatformServices::SetBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void PlatformServices::ShowHelp(HelpContext topic) {
    ShowHelpTopic(static_cast<int>(topic));
}

void PlatformServices::ShowHelpSearch() {
    // The qualification is needed: inside this member the bare name would mean the member itself,
    // which would then call itself without end.
    corvane::ShowHelpSearch();
}

void PlatformServices::ShowHelpOnHelp() {
    corvane::ShowHelpOnHelp();
}

void PlatformServices::StartEngine(QProcess& process, const std::string& program,
                                   const std::string& folder, QIODevice::OpenMode mode) {
    StartEngineProcess(process, program, folder, mode);
}

void PlatformServices::StopEngine(QProcess& process) {
    StopEngineProcess(process);
}

void PlatformServices::ShowPlaying(QWidget* parent, const QString& message, QProcess& player) {
    QMessageBox box(QMessageBox::Information, Title(), message, QMessageBox::Ok, parent);
    box.addButton(QStringLiteral("Stop"), QMessageBox::RejectRole)->setObjectName("cmdStop");
    // Using the box as context drops the connection when the box is destroyed, so a later end of
    // the player cannot reach a dead box.
    QObject::connect(&player, &QProcess::finished, &box, [&box] { box.done(QMessageBox::Ok); });
    // Checked after connecting: a player that has already ended will not signal again, and the box
    // would then wait for the user. A very short file therefore shows no message at all.
    if (player.state() == QProcess::NotRunning) return;
    // The result is ignored, since OK and Stop mean the same; the caller stops the player once
    // this returns.
    box.exec();
}

void PlatformServices::PlaySampleFile(QWidget* parent, const std::string& path,
                                      const std::string& shownName) {
    // Passing this object on keeps an overridden ShowError or ShowPlaying in effect during
    // playback.
    corvane::PlaySampleFile(*this, parent, path, shownName);
}

BusyPointer::BusyPointer(PlatformServices& services) : services_(services) {
    services_.SetBusy(true);
}

// Restores the pointer on every way out of the scope, early returns and exceptions included.
BusyPointer::~BusyPointer() {
    services_.SetBusy(false);
}

}  // namespace corvane

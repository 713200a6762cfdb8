// The platform's services the windows use, in their Qt form.
#include "services.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include "editor_state.h"

namespace corvane {
namespace {

// Puts the application's questions, messages, file choices and pop-up menus into Qt's modal
// widgets. The calls that show something block until the user has answered, then return a plain
// value, so callers handle no dialog of their own. Both file choosers take their dialog from
// ProjectFileDialog, set it up for opening or saving, and delete it once the path is copied out.
QString Title() {
    return QString::fromLatin1(kAppTitle);
}

// The dialog shows the captions users know, while the patterns behind them suit this system:
// project names match in any case, and "All files" must also match names without a dot.
QFileDialog* ProjectFileDialog(QWidget* parent, const char* title) {
    auto* dialog = new QFileDialog(parent, QString::fromLatin1(title));
    // Needed for the captions below: only Qt's own dialog has the child combo box that they are
    // written to. It is set first because Qt wants options in place before other properties.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ReadOnly, false);
    dialog->setNameFilters(
        {QStringLiteral("Corvane projects (*.[Cc][Vv][Nn])"), QStringLiteral("All files (*)")});
    dialog->setDefaultSuffix(QString::fromLatin1(kProjectExtension));
    // The box is looked up by Qt's internal name. If it is absent or holds another number of
    // entries, the dialog still works and just shows the real patterns.
    if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        types && types->count() == 2) {
        types->setItemText(0, QStringLiteral("Corvane projects (*.CVN)"));
        types->setItemText(1, QStringLiteral("All files (*.*)"));
    }
    return dialog;
}

}  // namespace

CommandHost::Answer UiServices::AskYesNoCancel(QWidget* parent, const QString& question) {
    const auto button = QMessageBox::question(
        parent, Title(), question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        QMessageBox::Yes);
    if (button == QMessageBox::Yes) return CommandHost::Answer::Yes;
    if (button == QMessageBox::No) return CommandHost::Answer::No;
    // Closing the box or pressing Escape also ends here, so a question left unanswered counts as
    // Cancel.
    return CommandHost::Answer::Cancel;
}

bool UiServices::AskYesNo(QWidget* parent, const QString& question) {
    // Only an explicit Yes gives true; Enter falls on No unless the user moves the focus.
    return QMessageBox::question(parent, Title(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void UiServices::ShowError(QWidget* parent, const QString& message) {
    QMessageBox::warning(parent, Title(), message, QMessageBox::Ok);
}

void UiServices::ShowInformation(QWidget* parent, const QString& message) {
    QMessageBox::information(parent, Title(), message, QMessageBox::Ok);
}

QString UiServices::AskOpenFileName(QWidget* parent) {
    QFileDialog* dialog = ProjectFileDialog(parent, kOpenDialogTitle);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QString chosen;
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().first();
    delete dialog;
    return chosen;
}

QString UiServices::AskSaveFileName(QWidget* parent, const QString& initialName) {
    QFileDialog* dialog = ProjectFileDialog(parent, kSaveDialogTitle);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // With an empty name nothing is preselected.
    if (!initialName.isEmpty()) dialog->selectFile(initialName);
    QString chosen;
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().first();
    delete dialog;
    return chosen;
}

int UiServices::ExecDialog(QDialog& dialog) {
    return dialog.exec();
}

QAction* UiServices::ExecPopup(QMenu& menu, const QPoint& globalPosition) {
    return menu.exec(globalPosition);
}

void UiServices::SetBusy(bool busy) {
    // Qt keeps override cursors on a stack, so each call with true needs one with false, also when
    // the work fails, or the wait cursor stays.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

}  // namespace corvane

// The Preferences dialog.
#include "editor/dialogs/preferences_dialog.h"

#include <QAudioDevice>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/dialogs/forms.h"
#include "editor/platform/platform_services.h"

namespace corvane {
namespace {

// Shows the stored preferences in a form and writes them back only when OK is pressed and the
// entries pass their check. The constructor reads the settings once and fills the controls, which
// then hold the edits until the dialog closes. OK gathers them through Shown(), has them checked,
// and either reports the problems and stays open or writes and accepts. Cancel leaves the settings
// as they were, and the folder choosers change only the text of a box.
constexpr const char* kPlayers[] = {"pw-play", "paplay", "aplay"};

// A folder's box with the button that opens the folder chooser on it.
QWidget* FolderRow(QWidget* parent, QLineEdit* box, QPushButton* browse) {
    // Adding the box and the button to this layout makes them children of the row, although they
    // were created on the dialog. The stretch of 1 gives spare width to the box, not the button.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 1);
    layout->addWidget(browse);
    return row;
}

}  // namespace

// Builds the form from top to bottom, loading each control as it is made, and connects the buttons
// last.
frmPreferences::frmPreferences(PlatformServices& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName(QStringLiteral("frmPreferences"));
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const Preferences prefs = ReadPreferences();

    auto* form = new QFormLayout;
    txtSampleFolder_ = new QLineEdit(QString::fromStdString(prefs.SampleFileDirectory), this);
    txtSampleFolder_->setObjectName(QStringLiteral("txtSampleFolder"));
    txtSampleFolder_->setMinimumWidth(fontMetrics().horizontalAdvance(QString(36, 'x')));
    auto* browseSamples = new QPushButton(QStringLiteral("Choose..."), this);
    browseSamples->setObjectName(QStringLiteral("cmdChooseSampleFolder"));
    browseSamples->setAccessibleName(QStringLiteral("Choose the sample folder"));
    form->addRow(QStringLiteral("&Sample folder:"),
                 FolderRow(this, txtSampleFolder_, browseSamples));

    txtInstallFolder_ = new QLineEdit(QString::fromStdString(prefs.InstallationDirectory), this);
    txtInstallFolder_->setObjectName(QStringLiteral("txtInstallFolder"));
    auto* browseInstall = new QPushButton(QStringLiteral("Choose..."), this);
    browseInstall->setObjectName(QStringLiteral("cmdChooseInstallFolder"));
    browseInstall->setAccessibleName(QStringLiteral("Choose the installation folder"));
    form->addRow(QStringLiteral("&Installation folder:"),
                 FolderRow(this, txtInstallFolder_, browseInstall));
    auto* installNote =
        new QLabel(QStringLiteral("The engine and the help are looked for here from the next "
                                  "start of the editor on."),
                   this);
    installNote->setObjectName(QStringLiteral("lblInstallNote"));
    installNote->setWordWrap(true);
    form->addRow(QString(), installNote);

    cboEngineWindow_ = new QComboBox(this);
    cboEngineWindow_->setObjectName(QStringLiteral("cboEngineWindow"));
    cboEngineWindow_->addItems(
        {QStringLiteral("The render window"), QStringLiteral("A terminal, through the launcher")});
    // The index carries the meaning: 0 is the render window, 1 the terminal. Shown() tests for 1,
    // so the two entries must keep this order.
    cboEngineWindow_->setCurrentIndex(prefs.EngineInTerminal ? 1 : 0);
    form->addRow(QStringLiteral("&Engine runs in:"), cboEngineWindow_);

    cboPlayer_ = new QComboBox(this);
    cboPlayer_->setObjectName(QStringLiteral("cboPlayer"));
    cboPlayer_->setEditable(true);
    // The empty entry stands for no player chosen; the placeholder then shows through. Because the
    // list is editable, a stored player that is not in kPlayers still appears as text. It also has
    // to be editable before lineEdit() is used below, which is null otherwise.
    cboPlayer_->addItem(QString());
    for (const char* player : kPlayers) cboPlayer_->addItem(QString::fromLatin1(player));
    cboPlayer_->setCurrentText(QString::fromStdString(prefs.SamplePlayer));
    cboPlayer_->lineEdit()->setPlaceholderText(
        QStringLiteral("The first of pw-play, paplay, aplay"));
    form->addRow(QStringLiteral("&Player:"), cboPlayer_);
    // A variable that is unset and one set to nothing both read as empty here, so neither brings
    // up the note.
    const QString fromEnvironment = qEnvironmentVariable(kPlayerVariable);
    if (!fromEnvironment.isEmpty()) {
        auto* note = new QLabel(QStringLiteral("%1 is set (%2) and wins over this setting.")
                                    .arg(QString::fromLatin1(kPlayerVariable), fromEnvironment),
                                this);
        note->setObjectName(QStringLiteral("lblPlayerNote"));
        note->setWordWrap(true);
        form->addRow(QString(), note);
    }

    cboAudioDevice_ = new QComboBox(this);
    cboAudioDevice_->setObjectName(QStringLiteral("cboAudioDevice"));
    cboAudioDevice_->addItem(QStringLiteral("The system's default"), QString());
    for (const QAudioDevice& device : QMediaDevices::audioOutputs())
        cboAudioDevice_->addItem(device.description(), device.description());
    const QString device = QString::fromStdString(prefs.AudioDevice);
    // A stored device that is not plugged in keeps an entry, so pressing OK does not lose it. For
    // a stored "USB DAC", findData gives -1 and the entry reads "USB DAC (not present)", but its
    // data stays "USB DAC", which is what Shown() reads.
    if (!device.isEmpty() && cboAudioDevice_->findData(device) < 0)
        cboAudioDevice_->addItem(device + QStringLiteral(" (not present)"), device);
    cboAudioDevice_->setCurrentIndex(std::max(0, cboAudioDevice_->findData(device)));
    form->addRow(QStringLiteral("Preview so&und output:"), cboAudioDevice_);

    chkSplashWaits_ =
        new QCheckBox(QStringLiteral("The splash &waits for Continue at start"), this);
    chkSplashWaits_->setObjectName(QStringLiteral("chkSplashWaits"));
    chkSplashWaits_->setChecked(prefs.SplashWaitsForContinue);
    form->addRow(QString(), chkSplashWaits_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancelButton"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // OK goes to OkCommand rather than straight to accept(), so that a failed check can keep the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &frmPreferences::OkCommand);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browseSamples, &QPushButton::clicked, this,
            [this] { ChooseFolder(*txtSampleFolder_, QStringLiteral("Sample folder")); });
    connect(browseInstall, &QPushButton::clicked, this,
            [this] { ChooseFolder(*txtInstallFolder_, QStringLiteral("Installation folder")); });
    adjustSize();
    CenterForm(*this);
}

void frmPreferences::FocusSampleFolder() {
    // Selecting the whole path lets the first typed character replace it.
    txtSampleFolder_->setFocus();
    txtSampleFolder_->selectAll();
}

Preferences frmPreferences::Shown() const {
    Preferences prefs;
    prefs.SampleFileDirectory = ToPath(txtSampleFolder_->text().trimmed());
    prefs.InstallationDirectory = ToPath(txtInstallFolder_->text().trimmed());
    prefs.EngineInTerminal = cboEngineWindow_->currentIndex() == 1;
    prefs.SamplePlayer = ToStdString(cboPlayer_->currentText().trimmed());
    // Taken from the entry's data, not its text: the default entry gives an empty string.
    prefs.AudioDevice = ToStdString(cboAudioDevice_->currentData().toString());
    prefs.SplashWaitsForContinue = chkSplashWaits_->isChecked();
    return prefs;
}

void frmPreferences::OkCommand() {
    const Preferences prefs = Shown();
    const std::vector<std::string> problems = PreferenceProblems(prefs);
    if (!problems.empty()) {
        // Problems are joined into one message, a line break before each but the first.
        QString message;
        for (const std::string& problem : problems)
            message += (message.isEmpty() ? QString() : QStringLiteral("\n")) +
                       QString::fromStdString(problem);
        services_.ShowError(this, message);
        return;
    }
    // Written before accept(), because the render window reads the sample folder setting back as
    // soon as the dialog returns Accepted.
    WritePreferences(prefs);
    accept();
}

void frmPreferences::ChooseFolder(QLineEdit& box, const QString& title) {
    const QString chosen = QFileDialog::getExistingDirectory(this, title, box.text());
    // A cancelled chooser returns an empty string, and the box then keeps its text.
    if (!chosen.isEmpty()) box.setText(chosen);
}

}  // namespace corvane

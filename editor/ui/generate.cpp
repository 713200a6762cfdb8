// The Generate dialog, the generation (description written, engine started) and the command.
#include "generate.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "forms.h"
#include "length.h"
#include "number_text.h"
#include "paths.h"
#include "platform_services.h"
#include "render_preparation.h"
#include "settings.h"
#include "text_box.h"
#include "units.h"

namespace corvane {

// Asks for a render length, writes the patch's description and starts the engine on it, with the
// installation directory current throughout. GenerateCommand changes the directory and owns the
// dialog; frmGenerate only turns the typed text into a sample count; Finish passes that count to
// Generate once the dialog has closed. Generate prepares the patch, writes the file and runs the
// launcher, in that order. The directory must be restored last, because the description is written
// under a relative name.
bool Generate(QWidget* parent, EditorState& state, std::int32_t sampleCount) {
    // Starting as Failed lets a description that was not written fall through to the error message
    // without a case of its own.
    RunResult run = RunResult::Failed;
    RenderPreparation preparation;
    {
        // The inner block ends the hourglass before an error box can open.
        BusyPointer busy;
        preparation = PrepareRender(state.Cells, sampleCount, GetIni(kSampleFileDirectoryKey));
        // A refused patch leaves any earlier description file as it was; so does one whose
        // sample paths the engine could not read whole (it would write elsewhere).
        const bool written = preparation.OverlongPaths.empty() &&
                             WriteDescription(preparation.Text, kDescriptionFileName);
        if (written) {
            MakeSampleDirectory(preparation);
            run = ThePlatform().RunProgram(parent, kEngineLauncherName, kDescriptionArgument);
            if (run == RunResult::NotFound) return false;
        }
    }
    if (run == RunResult::Started) return true;
    // What the user must change comes under the usual message, one problem per line.
    std::string message = kGenerationErrorMessage;
    // Refusals are listed only when no sample path was overlong. An overlong path, or a launcher
    // that failed to start, gives the general message alone.
    if (preparation.OverlongPaths.empty() && preparation.Text.Refused())
        message += "\n" + RefusalText(preparation.Text, "\n");
    ThePlatform().ShowError(parent, QString::fromStdString(message));
    return false;
}

frmGenerate::frmGenerate(const EditorState& state, QWidget* parent) : QDialog(parent) {
    setObjectName("frmGenerate");
    setWindowTitle("Generate sample file");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(Px(4560), Px(1080));

    auto* caption = new QLabel("Sample length:", this);
    caption->setObjectName("Label1");
    caption->setGeometry(TwipsRect(240, 120, 1335, 255));
    txtSampleLength_ = new TextBox(this);
    txtSampleLength_->setObjectName("txtSampleLength");
    txtSampleLength_->setGeometry(TwipsRect(1680, 120, 1215, 285));
    txtSampleLength_->SetSelectsOnEntry(true);
    cboLengthUnits_ = new QComboBox(this);
    cboLengthUnits_->setObjectName("cboLengthUnits");
    cboLengthUnits_->setGeometry(TwipsRect(3000, 120, 1335, 300));
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("cmdOKButton");
    ok->setGeometry(TwipsRect(720, 600, 975, 375));
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cmdCancelButton");
    cancel->setGeometry(TwipsRect(1800, 600, 975, 375));
    // Without this, Cancel would become the default button on getting the focus, and Enter would
    // press it instead of OK. Help is treated the same way.
    cancel->setAutoDefault(false);
    auto* help = new QPushButton("Help", this);
    help->setObjectName("cmdHelpButton");
    help->setGeometry(TwipsRect(2880, 600, 975, 375));
    help->setAutoDefault(false);
    setTabOrder(txtSampleLength_, ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, help);
    // The units box comes last, so Tab goes from the length straight to OK.
    setTabOrder(help, cboLengthUnits_);

    connect(ok, &QPushButton::clicked, this, &frmGenerate::OkCommand);
    connect(cancel, &QPushButton::clicked, this, &frmGenerate::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { ThePlatform().ShowHelp(HelpContext::Generate); });

    CenterForm(*this);
    txtSampleLength_->setText(QString::fromStdString(DefaultSampleLengthText(state.Cells)));
    cboLengthUnits_->addItems({"seconds", "samples"});
    cboLengthUnits_->setCurrentIndex(0);
    txtSampleLength_->setFocus();
}

void frmGenerate::OkCommand() {
    const LengthUnit unit =
        cboLengthUnits_->currentIndex() == 0 ? LengthUnit::Seconds : LengthUnit::Samples;
    std::optional<std::int32_t> count =
        ParseSampleLength(TrimBlanks(txtSampleLength_->text().toStdString()), unit);
    // A length that cannot be read keeps the dialog open, with the typed text still there to
    // correct.
    if (!count) {
        ThePlatform().ShowError(this, kInvalidNumberMessage);
        txtSampleLength_->setFocus(Qt::OtherFocusReason);
        return;
    }
    sampleCount_ = count;
    accept();
}

// Members are initialised in the order the class declares them: the old directory is read before
// setCurrent changes it, and the dialog is built last. Reordering the declarations could save the
// wrong directory.
GenerateCommand::GenerateCommand(EditorState& state, QWidget* parent)
    : state_(state),
      parent_(parent),
      savedDirectory_(QDir::currentPath()),
      directoryChanged_(true),
      inInstallDirectory_(QDir::setCurrent(QString::fromStdString(state.InstallDirectory))),
      dialog_(state, parent) {}

// Covers a command that goes away without Finish; after Finish the cleared flag makes this do
// nothing.
GenerateCommand::~GenerateCommand() {
    RestoreDirectory();
}

void GenerateCommand::Finish() {
    // Both tests are needed before the count is dereferenced: a cancelled dialog has no accepted
    // length.
    if (dialog_.result() == QDialog::Accepted && dialog_.SampleCount()) {
        if (inInstallDirectory_) {
            Generate(parent_, state_, *dialog_.SampleCount());
        } else {
            // Writing the description anywhere else would hand the engine a stale one, or none.
            ThePlatform().ShowError(parent_, kGenerationErrorMessage);
        }
    }
    RestoreDirectory();
}

void GenerateCommand::RestoreDirectory() {
    if (!directoryChanged_) return;
    QDir::setCurrent(savedDirectory_);
    directoryChanged_ = false;
}

}  // namespace corvane

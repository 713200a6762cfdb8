// The Generate dialog, the generation (description written, engine started) and the command.
#include "editor/dialogs/generate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "editor/dialogs/forms.h"
#include "editor/dialogs/render.h"
#include "editor/dialogs/text_box.h"
#include "editor/model/length.h"
#include "editor/model/number_text.h"
#include "editor/model/paths.h"
#include "editor/model/preferences.h"
#include "editor/model/render_folder.h"
#include "editor/model/render_preparation.h"
#include "editor/model/sample_file_name.h"
#include "editor/model/sample_file_problems.h"
#include "editor/model/settings.h"
#include "editor/model/units.h"
#include "editor/platform/engine_terminal.h"
#include "editor/platform/platform_services.h"

namespace corvane {

namespace {

// Turns a typed length into a running engine. The dialog parses the text and holds a sample count;
// once it has closed as accepted, GenerateCommand::Finish passes that count to Generate. Generate
// finds the engine, prepares the patch and writes its description into a private folder, then
// hands the folder to the terminal launcher or the render window. Settings and EditorState are
// shared: finding the engine can change the installation folder in both.
std::string EngineProgramName(bool terminal) {
    return terminal ? kEngineLauncherName : kEngineName;
}

// The engine (or its launcher) in the installation folder. Where there is none, says where it
// looked and which setting to change; offers the one beside the running editor when there is
// one there, and records that folder. "" when the user is left without an engine.
std::string LocateEngine(PlatformServices& services, QWidget* parent, EditorState& state,
                         bool terminal) {
    const std::string name = EngineProgramName(terminal);
    const std::string path = JoinPath(state.InstallDirectory, name);
    if (FileExists(path)) return path;
    const std::string own = QCoreApplication::applicationDirPath().toStdString();
    const std::string besideEditor = JoinPath(own, name);
    std::string message = std::string(kProgramNotFoundMessage) + "\n\nLooked for " + path +
                          ".\nThe folder is the setting " + kInstallationDirectoryKey + " in " +
                          SettingsFilePath() + ".";
    // When both folders are the same after NormDir, the file beside the editor is the one just
    // found missing, so there is nothing to offer.
    if (NormDir(own) != NormDir(state.InstallDirectory) && FileExists(besideEditor)) {
        message += "\n\nUse the one beside this editor, in " + own + ", and record that folder?";
        // The question already carries the error text, so a refusal returns without a second
        // message.
        if (!services.AskYesNo(parent, QString::fromStdString(message))) return "";
        // The setting keeps the choice for later sessions; the state is changed too, so that the
        // next lookup in this session uses the new folder.
        PutIni(kInstallationDirectoryKey, own);
        state.InstallDirectory = NormDir(own);
        return besideEditor;
    }
    services.ShowError(parent, QString::fromStdString(message));
    return "";
}

void ShowGenerationError(PlatformServices& services, QWidget* parent, const std::string& detail) {
    std::string message = kGenerationErrorMessage;
    if (!detail.empty()) message += "\n" + detail;
    services.ShowError(parent, QString::fromStdString(message));
}

}  // namespace

bool EngineInTerminal() {
    return ReadPreferences().EngineInTerminal;
}

bool Generate(PlatformServices& services, QWidget* parent, EditorState& state,
              std::int32_t sampleCount) {
    // Read once, so that the program looked for and the way it is started below agree.
    const bool terminal = EngineInTerminal();
    const std::string engine = LocateEngine(services, parent, state, terminal);
    if (engine.empty()) return false;
    // Declared outside the block because the render window needs its SampleDirectory.
    RenderPreparation preparation;
    // Owned here until an engine start takes it over; an early return before that destroys it.
    auto folder = std::make_unique<RenderFolder>();
    {
        BusyPointer busy(services);
        preparation = PrepareRender(state.Cells, sampleCount, GetIni(kSampleFileDirectoryKey));
        if (!folder->Made()) {
            ShowGenerationError(services, parent, folder->Problem());
            return false;
        }
        // A refused patch is not rendered; nor one whose sample paths the engine could not read
        // whole (it would write elsewhere).
        const bool written =
            preparation.OverlongPaths.empty() &&
            WriteDescription(preparation.Text, JoinPath(folder->Path(), kDescriptionFileName));
        // Tested after the write attempt but ahead of its result, so that a bad sample directory
        // is named even when the description also failed. What was written lies in the private
        // folder.
        if (!preparation.DirectoryProblem.empty()) {
            ShowGenerationError(services, parent,
                                std::string("The ") + kSampleFileDirectoryKey + " setting " +
                                    QuotedForMessage(preparation.SampleDirectory, 4096) + " in " +
                                    SettingsFilePath() + " holds " + preparation.DirectoryProblem +
                                    ". Change it.");
            return false;
        }
        if (!written) {
            // A refusal is explained when no path is over-long; otherwise the general message
            // stands alone.
            ShowGenerationError(services, parent,
                                preparation.OverlongPaths.empty() && preparation.Text.Refused()
                                    ? RefusalText(preparation.Text, "\n")
                                    : "");
            return false;
        }
        // Comes last, so a run refused above does not get as far as making the directory.
        MakeSampleDirectory(preparation);
    }
    if (terminal) {
        // Ownership of the folder goes with this call, so folder must not be used after it, not
        // even on failure.
        if (StartEngineInTerminal(services, engine, std::move(folder))) return true;
        ShowGenerationError(services, parent, "cannot start " + engine);
        return false;
    }
    // The window is shown without waiting for the engine, so it gets the folder to keep beyond
    // this call.
    auto* window = new frmRender(services, engine, std::move(folder),
                                 SamplePathsInEngineOrder(state.Cells, preparation.SampleDirectory),
                                 sampleCount, parent);
    window->show();
    window->Start();
    return true;
}

frmGenerate::frmGenerate(PlatformServices& services, const EditorState& state, QWidget* parent)
    : QDialog(parent), services_(services) {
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
    // Push buttons in a dialog are auto-default: with the focus, this one would take Enter from
    // OK.
    cancel->setAutoDefault(false);
    auto* help = new QPushButton("Help", this);
    help->setObjectName("cmdHelpButton");
    help->setGeometry(TwipsRect(2880, 600, 975, 375));
    help->setAutoDefault(false);
    // What a screen reader says: the box and the list have no caption of their own beside them.
    txtSampleLength_->setAccessibleName(QStringLiteral("Sample length"));
    cboLengthUnits_->setAccessibleName(QStringLiteral("Sample length unit"));
    cboLengthUnits_->setAccessibleDescription(QStringLiteral("Seconds or samples"));
    setTabOrder(txtSampleLength_, ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, help);
    setTabOrder(help, cboLengthUnits_);

    connect(ok, &QPushButton::clicked, this, &frmGenerate::OkCommand);
    connect(cancel, &QPushButton::clicked, this, &frmGenerate::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { services_.ShowHelp(HelpContext::Generate); });

    CenterForm(*this);
    txtSampleLength_->setText(QString::fromStdString(DefaultSampleLengthText(state.Cells)));
    // OkCommand reads the unit by position, so seconds must stay first; the proposed text above is
    // therefore taken as seconds.
    cboLengthUnits_->addItems({"seconds", "samples"});
    cboLengthUnits_->setCurrentIndex(0);
    txtSampleLength_->setFocus();
}

void frmGenerate::OkCommand() {
    const LengthUnit unit =
        cboLengthUnits_->currentIndex() == 0 ? LengthUnit::Seconds : LengthUnit::Samples;
    std::optional<std::int32_t> count =
        ParseSampleLength(TrimBlanks(txtSampleLength_->text().toStdString()), unit);
    // The dialog stays open and sampleCount_ keeps its earlier value.
    if (!count) {
        services_.ShowErrorWithDetail(this, kInvalidNumberMessage,
                                      QString::fromStdString(SampleLengthRangeText(unit)));
        txtSampleLength_->setFocus(Qt::OtherFocusReason);
        return;
    }
    sampleCount_ = count;
    accept();
}

// dialog_ is a member and also a Qt child of parent, so the command must be destroyed before that
// parent, which would otherwise delete the dialog itself.
GenerateCommand::GenerateCommand(PlatformServices& services, EditorState& state, QWidget* parent)
    : services_(services), state_(state), parent_(parent), dialog_(services, state, parent) {}

void GenerateCommand::Finish() {
    // The result is tested as well as the count, because a count from an earlier accepted run
    // stays after a Cancel. Generate has already reported a failure, so its return value is not
    // needed.
    if (dialog_.result() == QDialog::Accepted && dialog_.SampleCount())
        Generate(services_, parent_, state_, *dialog_.SampleCount());
}

}  // namespace corvane

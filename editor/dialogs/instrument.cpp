// The Export instrument window: a few choices, then the notes rendered off the window's thread
// with a progress bar and Cancel as the render window has, and the report of every note.
#include "editor/dialogs/instrument.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <filesystem>

#include "editor/model/key_rule.h"
#include "editor/model/length.h"
#include "editor/model/render_problems.h"
#include "editor/model/settings.h"
#include "editor/model/units.h"
#include "editor/platform/platform_services.h"

namespace corvane {

namespace {

// Takes the choices for an instrument export and renders and writes its notes on a worker thread.
// Export checks the input on the window's thread and copies it into a request; the worker posts
// its progress back to ShowProgress, and its Outcome reaches Conclude when watcher_ reports the
// end. The atomic cancel flag is shared by both threads: Export clears it, reject and the
// destructor set it. The input controls are disabled from Export until Conclude, so one export
// runs at a time.
QComboBox* KeyList(QWidget* parent, const char* name, int key) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    for (int k = kLowestKey; k <= kHighestKey; ++k)
        list->addItem(QString::fromStdString(KeyName(k) + " (" + std::to_string(k) + ")"), k);
    // The key doubles as the list index, which rests on kLowestKey being 0; Export reads the key
    // from the item data instead.
    list->setCurrentIndex(key);
    return list;
}

}  // namespace

// The patch is copied into cells_, so later changes to the editor's state do not reach an open
// window or a running export.
frmInstrument::frmInstrument(PlatformServices& services, const EditorState& state, int dumpCell,
                             QWidget* parent)
    : QDialog(parent), services_(services), cells_(state.Cells) {
    setObjectName(QStringLiteral("frmInstrument"));
    setWindowTitle(QStringLiteral("Export instrument"));
    const std::string prefix =
        InstrumentPrefix(state.CurrentFile == kUntitled ? std::string() : state.CurrentFile);
    // With a setting of /samples and the prefix bell, the folder proposed is /samples/bell.
    folderDefault_ = (std::filesystem::path(GetIni(kSampleFileDirectoryKey)) / prefix).string();

    auto* form = new QFormLayout;
    txtFolder_ = new QLineEdit(QString::fromStdString(folderDefault_), this);
    txtFolder_->setObjectName(QStringLiteral("txtFolder"));
    txtFolder_->setMinimumWidth(360);
    form->addRow(QStringLiteral("&Folder:"), txtFolder_);
    cboLowKey_ = KeyList(this, "cboLowKey", kDefaultLowKey);
    form->addRow(QStringLiteral("&Lowest note:"), cboLowKey_);
    cboHighKey_ = KeyList(this, "cboHighKey", kDefaultHighKey);
    form->addRow(QStringLiteral("&Highest note:"), cboHighKey_);
    cboStep_ = new QComboBox(this);
    cboStep_->setObjectName(QStringLiteral("cboStep"));
    for (int step : kKeySteps)
        cboStep_->addItem(QString::fromStdString("Every " + KeyStepWord(step)), step);
    cboStep_->setCurrentIndex(cboStep_->findData(kDefaultKeyStep));
    form->addRow(QStringLiteral("&Notes:"), cboStep_);
    txtLength_ = new QLineEdit(this);
    txtLength_->setObjectName(QStringLiteral("txtLength"));
    const std::string proposed = DefaultSampleLengthText(cells_);
    txtLength_->setText(QString::fromStdString(proposed.empty() ? "2" : proposed));
    form->addRow(QStringLiteral("Length (&seconds):"), txtLength_);
    cboDump_ = new QComboBox(this);
    cboDump_->setObjectName(QStringLiteral("cboDump"));
    for (int k : FileDumpCells(cells_)) {
        cboDump_->addItem(QString::fromStdString(ModuleName(cells_, k)), k);
        // The item just added is the last one. When dumpCell matches none, as with −1, the first
        // item stays current, because a combo box selects the first item it is given.
        if (k == dumpCell) cboDump_->setCurrentIndex(cboDump_->count() - 1);
    }
    form->addRow(QStringLiteral("File &dump:"), cboDump_);

    pgbProgress_ = new QProgressBar(this);
    pgbProgress_->setObjectName(QStringLiteral("pgbProgress"));
    pgbProgress_->setValue(0);
    lblProgress_ = new QLabel(this);
    lblProgress_->setObjectName(QStringLiteral("lblProgress"));
    lblResult_ = new QLabel(this);
    lblResult_->setObjectName(QStringLiteral("lblResult"));
    lblResult_->setWordWrap(true);
    lblResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    txtReport_ = new QPlainTextEdit(this);
    txtReport_->setObjectName(QStringLiteral("txtReport"));
    txtReport_->setReadOnly(true);
    txtReport_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtReport_->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    txtReport_->setMinimumHeight(140);

    cmdExportButton_ = new QPushButton(QStringLiteral("&Export"), this);
    cmdExportButton_->setObjectName(QStringLiteral("cmdExportButton"));
    cmdExportButton_->setDefault(true);
    cmdCancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancelButton_->setObjectName(QStringLiteral("cmdCancelButton"));
    connect(cmdExportButton_, &QPushButton::clicked, this, [this] { Export(); });
    connect(cmdCancelButton_, &QPushButton::clicked, this, &frmInstrument::reject);
    if (cboDump_->count() == 0) {
        cmdExportButton_->setEnabled(false);
        lblResult_->setText(QStringLiteral("The patch has no File dump to record the notes."));
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExportButton_);
    buttons->addWidget(cmdCancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(pgbProgress_);
    layout->addWidget(lblProgress_);
    layout->addWidget(lblResult_);
    layout->addWidget(txtReport_);
    layout->addLayout(buttons);

    // Connected before a future is set, so that even a very short run cannot finish unnoticed. The
    // slot runs on the window's thread and may touch the widgets.
    connect(&watcher_, &QFutureWatcher<Outcome>::finished, this, &frmInstrument::Conclude);
}

frmInstrument::~frmInstrument() {
    // The flag goes first, so that the renderer can stop early. The wait then keeps the window
    // alive while the worker may still post progress to it.
    cancel_->store(true);
    watcher_.waitForFinished();
}

void frmInstrument::SetEditable(bool editable) {
    // The Cancel button is left out because it has to work during the export.
    for (QWidget* w : std::initializer_list<QWidget*>{txtFolder_, cboLowKey_, cboHighKey_, cboStep_,
                                                      txtLength_, cboDump_, cmdExportButton_})
        w->setEnabled(editable);
}

bool frmInstrument::Export() {
    // Export is public and can be called without the button, so the disabled button alone is not
    // enough of a guard.
    if (Running() || cboDump_->count() == 0) return false;
    const std::optional<std::int32_t> count =
        ParseSampleLength(txtLength_->text().trimmed().toStdString(), LengthUnit::Seconds);
    if (!count) {
        services_.ShowError(this, QString::fromLatin1(kInvalidNumberMessage));
        txtLength_->setFocus();
        return false;
    }
    // Equal keys pass: 60 and 60 ask for one key, while 61 and 60 are refused.
    if (cboLowKey_->currentData().toInt() > cboHighKey_->currentData().toInt()) {
        services_.ShowError(this, QStringLiteral("The lowest note is above the highest."));
        return false;
    }
    const std::string folder = txtFolder_->text().trimmed().toStdString();
    std::string why;
    bool replace = false;
    // Asked before rendering, so that the user is not kept waiting for notes that then have no
    // place to go. The folder may still change meanwhile, so the worker's write returns a status
    // of its own.
    switch (CheckInstrumentFolder(folder, false, &why)) {
        case InstrumentWrite::Done:
            break;
        case InstrumentWrite::Exists:
            if (!services_.AskYesNo(
                    this, QString::fromStdString(folder + " exists. Replace it and all it holds?")))
                return false;
            replace = true;
            break;
        case InstrumentWrite::Failed:
            services_.ShowError(this, QString::fromStdString(why));
            return false;
    }

    InstrumentRequest request;
    request.Cells = cells_;
    // Taken from the folder proposed at the start: typing another folder does not change the
    // prefix.
    request.Prefix = InstrumentPrefix(folderDefault_);
    request.LowKey = cboLowKey_->currentData().toInt();
    request.HighKey = cboHighKey_->currentData().toInt();
    request.Step = cboStep_->currentData().toInt();
    request.SampleCount = *count;
    request.DumpCell = cboDump_->currentData().toInt();
    // No run is active here, so clearing the flag cannot revive an export that was cancelled
    // earlier.
    cancel_->store(false);
    exportFolder_ = folder;
    SetEditable(false);
    cmdCancelButton_->setText(QStringLiteral("Cancel"));
    txtReport_->clear();
    lblResult_->clear();
    pgbProgress_->setValue(0);
    lblProgress_->setText(QStringLiteral("Rendering..."));
    setWindowTitle(QStringLiteral("Export instrument"));
    QPointer<frmInstrument> self(this);
    // The worker gets copies and a share of the cancel flag, and reads no member of the window
    // directly.
    watcher_.setFuture(QtConcurrent::run([request, folder, replace, cancel = cancel_, self] {
        Outcome outcome;
        outcome.Render = RenderInstrument(request, cancel.get(), [self](int done, int total) {
            // Queued to the window's thread, since widgets may not be touched from the worker.
            QMetaObject::invokeMethod(
                self,
                [self, done, total] {
                    if (self) self->ShowProgress(done, total);
                },
                Qt::QueuedConnection);
        });
        // The flag is read again because Cancel may come after the last note; Written then keeps
        // its default, Failed.
        if (outcome.Render.Ok && !cancel->load())
            outcome.Written = WriteInstrument(outcome.Render.Result, folder, replace, &outcome.Why);
        return outcome;
    }));
    return true;
}

void frmInstrument::ShowProgress(int done, int total) {
    // The maximum comes first, because a progress bar ignores a value outside its range: 150 of
    // 200 would be lost against the default maximum of 100.
    pgbProgress_->setMaximum(total);
    pgbProgress_->setValue(done);
    lblProgress_->setText(QStringLiteral("Note %1 of %2").arg(done).arg(total));
}

void frmInstrument::Conclude() {
    const Outcome outcome = watcher_.result();
    SetEditable(true);
    // Stays as it is for both a render problem and a write problem.
    const char* ending = "failed";
    QString result;
    if (outcome.Render.Cancelled || cancel_->load()) {
        ending = "cancelled";
        result = QStringLiteral("Cancelled: nothing was written.");
    } else if (!outcome.Render.Ok) {
        result = QString::fromStdString(outcome.Render.Problem);
    } else if (outcome.Written != InstrumentWrite::Done) {
        result = QString::fromStdString(outcome.Why + "; nothing was written.");
    } else {
        ending = "finished";
        int loops = 0;
        // With 12 notes whose Loops add up to 9, the text says that 9 loop and 3 are one-shots.
        for (const InstrumentNote& note : outcome.Render.Result.Notes) loops += note.Loops;
        const int notes = int(outcome.Render.Result.Notes.size());
        result = QStringLiteral("%1 notes written into %2: %3 loop, %4 are one-shots.")
                     .arg(notes)
                     .arg(QString::fromStdString(exportFolder_))
                     .arg(loops)
                     .arg(notes - loops);
        std::string report = InstrumentReport(outcome.Render.Result);
        for (const std::string& skipped : outcome.Render.Skipped)
            report += "Left out: " + skipped + "\n";
        // Filled on success alone; after another ending it stays empty, as Export cleared it.
        txtReport_->setPlainText(QString::fromStdString(report));
    }
    lblProgress_->clear();
    lblResult_->setText(result);
    cmdCancelButton_->setText(QStringLiteral("Close"));
    setWindowTitle(QStringLiteral("Export instrument - ") + QString::fromLatin1(ending));
    // Emitted last, so that a listener finds the controls enabled and the result shown.
    emit Ended();
}

void frmInstrument::reject() {
    // Cancel during the export stops it; the window stays to say so.
    if (Running()) {
        // Escape and the window's close button also come through here, so they cancel a running
        // export too. Conclude follows when the worker has ended, and the next reject closes the
        // window.
        cancel_->store(true);
        return;
    }
    QDialog::reject();
}

void ShowExportInstrumentDialog(PlatformServices& services, QWidget* parent,
                                const EditorState& state, int dumpCell) {
    // The dialog lives on the stack, so ExecDialog must not return before it has closed.
    frmInstrument dialog(services, state, dumpCell, parent);
    services.ExecDialog(dialog);
}

}  // namespace corvane

// The render window: the engine as a child process, its console, progress and outcome.
#include "editor/dialogs/render.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "editor/dialogs/preferences_dialog.h"
#include "editor/dialogs/sample_file_read_back.h"
#include "editor/model/paths.h"
#include "editor/model/sample_file_problems.h"
#include "editor/model/settings.h"
#include "editor/platform/platform_services.h"
#include "editor/preview_ui/waveform_view.h"

namespace corvane {
namespace {

// The engine's status when a sample file could not be opened for output.
constexpr int kSampleFileNotOpenedStatus = 2;
// Statuses of an engine stopped by a signal, after it wrote out what it had (128 + signal).
constexpr int kFirstSignalStatus = 129;
constexpr int kLastSignalStatus = 128 + 64;

QString Seconds(double seconds) {
    return QString::number(seconds, 'f', seconds < 10 ? 2 : 1) + " s";
}

// The engine's own closing message: the last "  *** " line that is not the prompt.
QString EngineMessage(const QString& console) {
    const QStringList lines = console.split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (line->startsWith("  *** ")) return line->mid(6).trimmed();
    return {};
}

}  // namespace

frmRender::frmRender(PlatformServices& services, std::string engine,
                     std::unique_ptr<RenderFolder> folder, std::vector<std::string> samplePaths,
                     std::int32_t total, QWidget* parent)
    : QDialog(parent),
      services_(services),
      engine_(std::move(engine)),
      folder_(std::move(folder)),
      samplePaths_(std::move(samplePaths)),
      total_(total) {
    setObjectName("frmRender");
    setWindowTitle("Generating sample file");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    txtConsole_ = new QPlainTextEdit(this);
    txtConsole_->setObjectName("txtConsole");
    txtConsole_->setReadOnly(true);
    txtConsole_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtConsole_->setAccessibleName(QStringLiteral("Engine console"));
    txtConsole_->setAccessibleDescription(QStringLiteral("What the engine prints as it renders"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    txtConsole_->setFont(fixed);
    const QFontMetrics metrics(fixed);
    // The engine's banner is 74 columns wide and its run fills about 24 lines.
    txtConsole_->setMinimumSize(metrics.horizontalAdvance(QString(78, 'M')),
                                metrics.lineSpacing() * 25);
    layout->addWidget(txtConsole_, 1);

    pgbProgress_ = new QProgressBar(this);
    pgbProgress_->setObjectName("pgbProgress");
    pgbProgress_->setRange(0, 1000);
    pgbProgress_->setValue(0);
    pgbProgress_->setAccessibleName(QStringLiteral("Samples rendered"));
    layout->addWidget(pgbProgress_);
    lblProgress_ = new QLabel(this);
    lblProgress_->setObjectName("lblProgress");
    layout->addWidget(lblProgress_);
    lblResult_ = new QLabel(this);
    lblResult_->setObjectName("lblResult");
    lblResult_->setWordWrap(true);
    lblResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblResult_->hide();
    layout->addWidget(lblResult_);
    files_ = new QGridLayout;
    layout->addLayout(files_);

    auto* buttons = new QHBoxLayout;
    buttons_ = buttons;
    buttons->addStretch(1);
    cmdCancelButton_ = new QPushButton("Cancel", this);
    cmdCancelButton_->setObjectName("cmdCancelButton");
    cmdCloseButton_ = new QPushButton("Close", this);
    cmdCloseButton_->setObjectName("cmdCloseButton");
    cmdCloseButton_->hide();
    buttons->addWidget(cmdCancelButton_);
    buttons->addWidget(cmdCloseButton_);
    layout->addLayout(buttons);

    connect(cmdCancelButton_, &QPushButton::clicked, this, &frmRender::Cancel);
    connect(cmdCloseButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &frmRender::ReadConsole);
    connect(&process_, &QProcess::finished, this, &frmRender::EngineEnded);
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) EngineNotStarted();
    });
    ticker_.setInterval(100);
    connect(&ticker_, &QTimer::timeout, this, &frmRender::ShowProgress);
}

frmRender::~frmRender() {
    if (Running()) {
        // The editor is closing: the engine still writes out what it has.
        services_.StopEngine(process_);
        process_.waitForFinished(5000);
    }
}

void frmRender::Start() {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    clock_.start();
    startedAt_ = QDateTime::currentDateTime();
    ticker_.start();
    ShowProgress();
    services_.StartEngine(process_, engine_, folder_->Path());
    // The engine's closing "Press RETURN" is answered by the end of its input.
    process_.closeWriteChannel();
}

void frmRender::Cancel() {
    if (!Running()) return;
    cancelled_ = true;
    cmdCancelButton_->setEnabled(false);
    services_.StopEngine(process_);
}

void frmRender::ReadConsole() {
    screen_.Feed(process_.readAllStandardOutput().toStdString());
    QScrollBar* bar = txtConsole_->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    txtConsole_->setPlainText(QString::fromUtf8(screen_.Text()));
    if (atEnd) bar->setValue(bar->maximum());
    ShowProgress();
}

void frmRender::ShowProgress() {
    std::int64_t done = screen_.Progress() ? screen_.Progress()->Done : 0;
    if (ended_ && !cancelled_ && process_.exitStatus() == QProcess::NormalExit &&
        process_.exitCode() == 0)
        done = total_;
    // The engine counts in thousands as it goes; once it has ended, the file says how many
    // samples it holds, to the last one.
    if (ended_ && heldCount_) done = *heldCount_;
    pgbProgress_->setValue(
        total_ > 0 ? static_cast<int>(std::min<std::int64_t>(done, total_) * 1000 / total_)
        : ended_   ? 1000
                   : 0);
    lblProgress_->setText(QString("%1 of %2 samples, %3")
                              .arg(done)
                              .arg(total_)
                              .arg(Seconds(static_cast<double>(clock_.elapsed()) / 1000)));
}

void frmRender::EngineNotStarted() {
    if (ended_) return;
    const KeptSize kept(*this);
    Conclude("Cannot start the engine " + QString::fromStdString(engine_) + ": " +
                 process_.errorString(),
             "failed");
}

void frmRender::EngineEnded(int exitCode, QProcess::ExitStatus exitStatus) {
    if (ended_) return;
    const KeptSize kept(*this);
    ReadConsole();
    const QString message = EngineMessage(txtConsole_->toPlainText());
    if (exitStatus == QProcess::CrashExit) {
        Conclude("The engine stopped unexpectedly: " + process_.errorString(), "failed");
    } else if (exitCode == 0 && message.startsWith("Could not locate")) {
        Conclude(message + ".", "failed");
    } else if (exitCode == 0) {
        Conclude("Sample generation has finished.", "finished");
        ListSampleFiles();
        ShowProgress();
    } else if (exitCode >= kFirstSignalStatus && exitCode <= kLastSignalStatus) {
        Conclude("Interrupted: what was rendered has been written out.", "interrupted");
        ListSampleFiles();
        ShowProgress();
    } else {
        QString text = message.isEmpty() ? QString("The engine ended with status %1.").arg(exitCode)
                                         : message + ".";
        const std::string problem = SampleFileProblemLine(exitCode, samplePaths_);
        if (!problem.empty()) {
            text += "\n" + QString::fromStdString(problem);
            if (exitCode == kSampleFileNotOpenedStatus) OfferFolderChange();
        } else {
            for (const std::string& path : samplePaths_)
                text += "\n" + QString::fromStdString(path);
        }
        Conclude(text, "failed");
    }
}

void frmRender::Conclude(const QString& result, const char* outcome) {
    ended_ = true;
    // The outcome in the caption too, where the desktop's task list shows it.
    setWindowTitle(QString("Generating sample file - ") + outcome);
    ticker_.stop();
    // The description is read and the engine gone: nothing of the run is left behind.
    folder_.reset();
    ShowProgress();
    lblResult_->setText(result);
    lblResult_->show();
    cmdCancelButton_->hide();
    cmdCloseButton_->show();
    cmdCloseButton_->setDefault(true);
    cmdCloseButton_->setFocus();
    emit Ended();
    if (closeWhenEnded_) close();
}

void frmRender::ListSampleFiles() {
    int row = 0;
    for (const std::string& path : samplePaths_) {
        if (!FileExists(path)) continue;
        const QString name = QString::fromStdString(path);
        // What the file holds, read back from the file itself: a regular file only, in the
        // background when it is long.
        auto* readBack = new SampleFileReadBack(path, this);
        const std::optional<SampleFileFormat>& format = readBack->Format();
        // Every File dump of a run holds the same count. A run stopped before its first sample
        // leaves the file of an earlier run, which is no count of this one (the margin allows
        // for the file system's coarser clock).
        if (format && !heldCount_ && QFileInfo(name).lastModified() >= startedAt_.addMSecs(-100))
            heldCount_ = format->SampleCount;
        auto* label =
            new QLabel(format ? QString("%1\n%2, %3")
                                    .arg(name, Seconds(format->Seconds()),
                                         format->Wave ? "WAV, 16-bit mono, 44100 Hz"
                                                      : "raw 16-bit mono samples, 44100 Hz")
                              : QString("%1\nnot read back: %2").arg(name, readBack->Problem()),
                       this);
        label->setObjectName(QString("lblSampleFile%1").arg(row));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long path is cut at the window's edge rather than widening it; whole in its tip.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString(24, 'x')));
        label->setToolTip(name);
        auto* play = new QPushButton("Play", this);
        play->setObjectName(QString("cmdPlay%1").arg(row));
        play->setAutoDefault(false);
        connect(play, &QPushButton::clicked, this, [this, path] {
            services_.PlaySampleFile(
                this, path, QFileInfo(QString::fromStdString(path)).fileName().toStdString());
        });
        auto* folder = new QPushButton("Show folder", this);
        folder->setObjectName(QString("cmdShowFolder%1").arg(row));
        folder->setAutoDefault(false);
        connect(folder, &QPushButton::clicked, this, [this, name] {
            const QString where = QFileInfo(name).absolutePath();
            // Without a file manager the desktop says nothing: the window does.
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(where)))
                SayBelow(
                    QString("No file manager could be started to show the folder %1.").arg(where));
        });
        auto* waveform = new WaveformView(this);
        waveform->setObjectName(QString("wavSampleFile%1").arg(row));
        waveform->setAccessibleName("Waveform of " + QFileInfo(name).fileName());
        waveform->setFixedSize(160, 40);
        waveform->SetEmptyText(format ? (readBack->Long() ? QStringLiteral("Reading ...")
                                                          : QStringLiteral("Cannot be read"))
                                      : QStringLiteral("Not read back"));
        connect(readBack, &SampleFileReadBack::Summarised, waveform,
                [waveform](std::shared_ptr<const SampleFileSummary> summary) {
                    if (!summary) waveform->SetEmptyText(QStringLiteral("Cannot be read"));
                    waveform->ShowSampleFile(std::move(summary));
                });
        readBack->ReadSamples();
        files_->addWidget(label, row, 0);
        files_->addWidget(waveform, row, 1);
        files_->addWidget(play, row, 2);
        files_->addWidget(folder, row, 3);
        // Shown now, with the outcome, not at the layout's next turn.
        for (QWidget* shown : {static_cast<QWidget*>(label), static_cast<QWidget*>(waveform),
                               static_cast<QWidget*>(play), static_cast<QWidget*>(folder)})
            shown->show();
        ++row;
    }
    if (row == 0) {
        lblResult_->setText(lblResult_->text() + "\nNo sample file was written.");
    }
}

void frmRender::SayBelow(const QString& text) {
    const QString shown = lblResult_->text();
    if (!shown.endsWith(text)) lblResult_->setText(shown + "\n" + text);
}

void frmRender::OfferFolderChange() {
    auto* change = new QPushButton(QString::fromUtf8("Change folder\u2026"), this);
    change->setObjectName("cmdChangeFolder");
    change->setAutoDefault(false);
    change->setToolTip("Choose another sample folder in the preferences");
    buttons_->insertWidget(1, change);
    connect(change, &QPushButton::clicked, this, [this] {
        frmPreferences preferences(services_, this);
        preferences.FocusSampleFolder();
        if (services_.ExecDialog(preferences) == QDialog::Accepted)
            SayBelow("The sample folder is now " +
                     QString::fromStdString(GetIni(kSampleFileDirectoryKey)) +
                     ": Generate again to render there.");
    });
}

frmRender::KeptSize::KeptSize(frmRender& window) : window_(window), size_(window.size()) {}

frmRender::KeptSize::~KeptSize() {
    if (!window_.isVisible()) return;
    // What the run left takes its room from the console, not from the screen.
    window_.txtConsole_->setMinimumHeight(window_.txtConsole_->fontMetrics().lineSpacing() * 6);
    window_.layout()->activate();
    window_.resize(size_.expandedTo(window_.minimumSizeHint()));
}

void frmRender::closeEvent(QCloseEvent* event) {
    if (Running()) {
        // Closing stops the engine as Cancel does; the window goes once it has written out.
        closeWhenEnded_ = true;
        Cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmRender::reject() {
    if (Running()) {
        Cancel();
        return;
    }
    QDialog::reject();
}

}  // namespace corvane

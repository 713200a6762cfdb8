// The File dump's dialog: label, format, sample file name, and playing the file.
#include "editor/dialogs/filedump.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <optional>

#include "editor/dialogs/forms.h"
#include "editor/dialogs/sample_file_read_back.h"
#include "editor/dialogs/text_box.h"
#include "editor/model/file_name_filter.h"
#include "editor/model/number_text.h"
#include "editor/model/paths.h"
#include "editor/model/sample_file_path.h"
#include "editor/model/waveform_columns.h"
#include "editor/platform/platform_services.h"
#include "editor/preview/preview_render.h"
#include "editor/preview_ui/preview_player.h"
#include "editor/preview_ui/waveform_view.h"

namespace corvane {
namespace {

std::string Trimmed(const QString& text) {
    return std::string(TrimBlanks(text.toStdString()));
}

// Every character the filter looks at is ASCII; anything beyond stands for a refused key.
std::string FilterChars(const QString& text) {
    std::string chars;
    for (QChar c : text) chars += c.unicode() < 0x7f ? static_cast<char>(c.unicode()) : '\x7f';
    return chars;
}

}  // namespace

QString FilterFileNameEdit(const QString& old, const QString& input, int* cursor) {
    // The edit replaced what lies between the common start and the common end.
    const qsizetype limit = std::min(old.size(), input.size());
    qsizetype prefix = 0;
    while (prefix < limit && old[prefix] == input[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < limit - prefix &&
           old[old.size() - 1 - suffix] == input[input.size() - 1 - suffix])
        ++suffix;
    const QString inserted = input.mid(prefix, input.size() - prefix - suffix);
    if (inserted.isEmpty()) {
        *cursor = static_cast<int>(prefix);
        return input;
    }
    const QString kept = old.left(prefix) + old.right(suffix);
    const QString accepted =
        QString::fromStdString(FilterFileNameInsert(FilterChars(kept), FilterChars(inserted)));
    *cursor = static_cast<int>(prefix + accepted.size());
    return old.left(prefix) + accepted + old.right(suffix);
}

frmFileDump::frmFileDump(PlatformServices& services, const CellRecord& cell, QWidget* parent)
    : ModuleDialog(services, cell, parent) {
    setObjectName("frmFileDump");
    SetupDialog();
    QLabel* type = AddLabel("Label1", "Type", 360, 480, 615, 255);
    cboFileType_ = new QComboBox(this);
    type->setBuddy(cboFileType_);
    cboFileType_->setAccessibleDescription(QStringLiteral("File format"));
    cboFileType_->setObjectName("cboFileType");
    cboFileType_->setGeometry(TwipsRect(1080, 480, 3255, 300));
    cboFileType_->addItems({"WAV @ 44.1kHz 16-bit mono", "RAW @ 44.1kHz 16-bit mono"});
    AddAssertionInput(1);
    QLabel* fileName = AddLabel("Label3", "Filename", 360, 1920, 855, 255);
    txtFileName_ = AddTextBox("txtFileName", 1320, 1920, 3015, 285);
    fileName->setBuddy(txtFileName_);
    cmdPlaySample_ = AddButton("cmdPlaySample", "Play ", 2280, 2280, 975, 375);

    cboFileType_->setCurrentIndex(cell_.Params[kFileDumpFormat]);
    txtFileName_->setText(QString::fromStdString(cell_.SampleFileName));
    lastText_ = txtFileName_->text();
    // Only the user's edits are filtered; the stored name is shown as it is.
    connect(txtFileName_, &QLineEdit::textEdited, this, [this](const QString& edited) {
        int cursor = 0;
        const QString filtered = FilterFileNameEdit(lastText_, edited, &cursor);
        if (filtered != edited) {
            txtFileName_->setText(filtered);
            txtFileName_->setCursorPosition(cursor);
        }
    });
    connect(txtFileName_, &QLineEdit::textChanged, this, [this] {
        // What the box holds now, also after a nested filtering above.
        lastText_ = txtFileName_->text();
        UpdatePlayButton();
    });
    txtFileName_->installEventFilter(this);
    connect(cmdPlaySample_, &QPushButton::clicked, this, [this] {
        services_.PlaySampleFile(this, SamplePath(), Trimmed(txtFileName_->text()));
    });
    UpdatePlayButton();
    // Beside the contract's controls, in the room under the file name: the latest preview.
    waveform_ = new WaveformView(this);
    waveform_->setMinimumSize(0, 0);
    waveform_->setGeometry(TwipsRect(360, 2820, 4320, 1800));
    waveformSummary_ = AddLabel("lblWaveformSummary", QString(), 360, 4680, 4320, 255);
    connect(&PreviewBroadcast::Instance(), &PreviewBroadcast::Moved, this,
            [this](const PreviewResult* render, std::int64_t sample) {
                waveform_->SetPlayhead(render != nullptr && render == shown_.get() ? sample : -1);
            });
    // A new render, of a change in this dialog or elsewhere, is drawn at once.
    connect(&PreviewBroadcast::Instance(), &PreviewBroadcast::Rendered, this,
            [this](std::shared_ptr<const PreviewResult> render) {
                if (shownCell_ >= 0 && render && render->DumpSamples(shownCell_))
                    ShowPreview(std::move(render), shownCell_);
            });
    ShowPreview(nullptr, -1);
    FinishDialog();
}

namespace {

QString Summary(int peak, std::int64_t count, const QString& what) {
    QString text = QStringLiteral("Peak %1").arg(peak);
    if (peak > 0)
        text += QStringLiteral(" (%1 dBFS)").arg(20 * std::log10(peak / 32768.0), 0, 'f', 1);
    // Short enough for the room under the waveform at any scale.
    text +=
        count == 0 ? QStringLiteral(", none ") + what : QStringLiteral(", %1 ").arg(count) + what;
    return text;
}

}  // namespace

QString WaveformSummary(const std::vector<std::int16_t>& samples) {
    return WaveformSummary(PeakMagnitude(samples), FullScaleSamples(samples));
}

QString WaveformSummary(int peak, std::int64_t fullScaleSamples) {
    // A file cannot tell the samples that were limited from those that reach full scale.
    return Summary(peak, fullScaleSamples, QStringLiteral("at full scale"));
}

QString PreviewSummary(const std::vector<std::int16_t>& samples, std::int64_t limited) {
    // "limited" alone: the line under the waveform has room for no more at the dialog's size;
    // its tooltip says what was limited.
    return Summary(PeakMagnitude(samples), limited, QStringLiteral("limited"));
}

void frmFileDump::ShowPreview(std::shared_ptr<const PreviewResult> preview, int cell) {
    // A file still being read back gives way to whatever is shown now.
    delete readBack_;
    readBack_ = nullptr;
    const std::vector<std::int16_t>* samples = preview ? preview->DumpSamples(cell) : nullptr;
    shown_ = samples != nullptr ? preview : nullptr;
    shownCell_ = cell;
    waveform_->SetPlayhead(-1);
    if (samples != nullptr) {
        waveform_->SetSamples(preview, samples);
        const std::int64_t limited = preview->LimitedSamples(cell);
        waveformSummary_->setText(PreviewSummary(*samples, limited));
        waveformSummary_->setToolTip(
            QStringLiteral("%1 samples limited at full scale by a filter").arg(limited));
        return;
    }
    // No preview of it yet: the last render's file, where there is one, read back as it is
    // (a regular file only, in the background when it is long).
    const std::string path = SamplePath();
    waveform_->SetSamples(nullptr, nullptr);
    if (Trimmed(txtFileName_->text()).empty() || !FileExists(path)) {
        waveform_->SetEmptyText(WaveformView::NoPreviewText());
        waveformSummary_->setText(QStringLiteral("No preview of this File dump yet."));
        return;
    }
    readBack_ = new SampleFileReadBack(path, this);
    if (!readBack_->Format()) {
        waveform_->SetEmptyText(QStringLiteral("The sample file is not read back."));
        waveformSummary_->setText(QStringLiteral("Sample file: not read back: ") +
                                  readBack_->Problem());
        return;
    }
    waveform_->SetEmptyText(QStringLiteral("Reading the sample file ..."));
    waveformSummary_->setText(QStringLiteral("Sample file: reading ..."));
    connect(readBack_, &SampleFileReadBack::Summarised, this,
            [this](std::shared_ptr<const SampleFileSummary> summary) {
                if (!summary) {
                    waveform_->SetEmptyText(QStringLiteral("The sample file cannot be read."));
                    waveformSummary_->setText(QStringLiteral("Sample file: cannot be read"));
                    return;
                }
                waveformSummary_->setText(QStringLiteral("Sample file: ") +
                                          WaveformSummary(summary->Peak, summary->FullScale));
                waveform_->ShowSampleFile(std::move(summary));
            });
    readBack_->ReadSamples();
}

bool frmFileDump::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFileName_ && event->type() == QEvent::KeyPress) {
        // A typed character is judged before it replaces any selection, against all the box
        // holds: a "." is refused while there is one, even inside the selection. Control keys
        // (backspace, delete, shortcuts) pass; pasted text is filtered after the edit.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed.size() == 1 && typed[0].unicode() >= 0x20 && typed[0].unicode() != 0x7f &&
            !FileNameKey(FilterChars(typed)[0], FilterChars(txtFileName_->text())))
            return true;
    }
    return ModuleDialog::eventFilter(watched, event);
}

std::string frmFileDump::SamplePath() const {
    return SampleFilePathInSettings(Trimmed(txtFileName_->text()));
}

void frmFileDump::UpdatePlayButton() {
    cmdPlaySample_->setEnabled(!Trimmed(txtFileName_->text()).empty() && FileExists(SamplePath()));
}

void frmFileDump::Store() {
    StoreCommon();
    cell_.Params[kFileDumpFormat] = static_cast<std::int16_t>(cboFileType_->currentIndex());
    cell_.SampleFileName = Trimmed(txtFileName_->text());
}

}  // namespace corvane

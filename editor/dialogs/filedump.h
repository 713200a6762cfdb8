// The File dump's dialog: label, format, sample file name, and playing the file.
#pragma once

#include <QString>
#include <memory>

#include "editor/dialogs/module_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

struct PreviewResult;
class SampleFileReadBack;
class WaveformView;

// What the waveform's caption says of a sample file's samples: the peak and the samples at
// full scale, which may have been limited there or merely reach it.
QString WaveformSummary(const std::vector<std::int16_t>& samples);
QString WaveformSummary(int peak, std::int64_t fullScaleSamples);
// And of a preview's: the peak and the samples that the render limited at full scale.
QString PreviewSummary(const std::vector<std::int16_t>& samples, std::int64_t limited);

// An edit of the file name box as FileNameKey lets it through, whether typed or pasted: the
// text that replaced part of before is filtered, refused characters dropped and letters made
// capitals. cursor is set to the end of what was let in.
QString FilterFileNameEdit(const QString& before, const QString& after, int* cursor);

class frmFileDump : public ModuleDialog {
    Q_OBJECT

  public:
    frmFileDump(PlatformServices& services, const CellRecord& cell, QWidget* parent = nullptr);

    // The path of the sample file named in the box, in the sample file directory.
    std::string SamplePath() const;
    // Draws the waveform of cell's File dump from a preview render (nullptr: none yet).
    void ShowPreview(std::shared_ptr<const PreviewResult> preview, int cell);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Store() override;
    // Play is offered only for a sample file that exists.
    void UpdatePlayButton();

    QComboBox* cboFileType_;
    TextBox* txtFileName_;
    QPushButton* cmdPlaySample_;
    WaveformView* waveform_;
    QLabel* waveformSummary_;
    // The preview drawn, whose playhead the waveform shows while it is heard.
    std::shared_ptr<const PreviewResult> shown_;
    int shownCell_ = -1;  // the cell whose File dump this is, once a preview was asked for
    SampleFileReadBack* readBack_ = nullptr;  // the sample file while it is read back
    // The box's text before the edit being filtered.
    QString lastText_;
};

}  // namespace corvane

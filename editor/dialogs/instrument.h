// The Export instrument window: the keys, the length and the File dump to export, then the
// notes' progress with Cancel, and which notes loop.
#pragma once

#include <QDialog>
#include <QFutureWatcher>
#include <atomic>
#include <memory>
#include <string>

#include "editor/instrument/instrument_export.h"
#include "editor/model/editor_state.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace corvane {

class PlatformServices;

class frmInstrument : public QDialog {
    Q_OBJECT

  public:
    // dumpCell: the File dump chosen in the preview bar, or −1 for the first.
    frmInstrument(PlatformServices& services, const EditorState& state, int dumpCell,
                  QWidget* parent = nullptr);
    ~frmInstrument() override;

    // Starts the export as the Export button does; false when something was refused first.
    bool Export();
    bool Running() const { return watcher_.isRunning(); }

  signals:
    void Ended();

  protected:
    void reject() override;

  private:
    struct Outcome {
        InstrumentRender Render;
        InstrumentWrite Written = InstrumentWrite::Failed;
        std::string Why;
    };
    void ShowProgress(int done, int total);
    void Conclude();
    void SetEditable(bool editable);

    PlatformServices& services_;
    Patch cells_;
    std::string folderDefault_;
    std::string exportFolder_;  // of the export running or last run
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    QFutureWatcher<Outcome> watcher_;

    QLineEdit* txtFolder_;
    QComboBox* cboLowKey_;
    QComboBox* cboHighKey_;
    QComboBox* cboStep_;
    QLineEdit* txtLength_;
    QComboBox* cboDump_;
    QProgressBar* pgbProgress_;
    QLabel* lblProgress_;
    QLabel* lblResult_;
    QPlainTextEdit* txtReport_;
    QPushButton* cmdExportButton_;
    QPushButton* cmdCancelButton_;
};

// Shows the window modally.
void ShowExportInstrumentDialog(PlatformServices& services, QWidget* parent,
                                const EditorState& state, int dumpCell);

}  // namespace corvane

// The File dump's dialog: label, format, sample file name, and playing the file.
#pragma once

#include <QString>

#include "module_dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvane {

// An edit of the file name box as FileNameKey lets it through, whether typed or pasted: the
// text that replaced part of before is filtered, refused characters dropped and letters made
// capitals. cursor is set to the end of what was let in.
QString FilterFileNameEdit(const QString& before, const QString& after, int* cursor);

class frmFileDump : public ModuleDialog {
    Q_OBJECT

  public:
    frmFileDump(const CellRecord& cell, QWidget* parent = nullptr);

    // The path of the sample file named in the box, in the sample file directory.
    std::string SamplePath() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Store() override;
    // Play is offered only for a sample file that exists.
    void UpdatePlayButton();

    QComboBox* cboFileType_;
    TextBox* txtFileName_;
    QPushButton* cmdPlaySample_;
    // The box's text before the edit being filtered.
    QString lastText_;
};

}  // namespace corvane

// The oscillator's dialog: label, waveform, bipolar switch and four value inputs.
#pragma once

#include "editor/dialogs/module_dialog.h"

class QCheckBox;
class QComboBox;

namespace corvane {

class frmOscillator : public ModuleDialog {
    Q_OBJECT

  public:
    frmOscillator(PlatformServices& services, const CellRecord& cell, QWidget* parent = nullptr);

  private:
    void Store() override;

    QComboBox* cboOscType_;
    QCheckBox* chkIsBipolar_;
};

}  // namespace corvane

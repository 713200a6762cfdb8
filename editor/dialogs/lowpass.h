// The low-pass filter's dialog: label and four value inputs.
#pragma once

#include "editor/dialogs/module_dialog.h"

namespace corvane {

class frmLowPass : public ModuleDialog {
    Q_OBJECT

  public:
    frmLowPass(PlatformServices& services, const CellRecord& cell, QWidget* parent = nullptr);

  private:
    void Store() override { StoreCommon(); }
};

}  // namespace corvane

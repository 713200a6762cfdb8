// The low-pass filter's dialog: label and four value inputs.
#include "editor/dialogs/lowpass.h"

namespace corvane {

frmLowPass::frmLowPass(PlatformServices& services, const CellRecord& cell, QWidget* parent)
    : ModuleDialog(services, cell, parent) {
    setObjectName("frmLowPass");
    SetupDialog();
    AddAssertionInput(1);
    for (int slot = 2; slot <= 5; ++slot) AddValueInput(slot);
    FinishDialog();
}

}  // namespace corvane

// The oscillator's dialog: label, waveform, bipolar switch and four value inputs.
#include "editor/dialogs/oscillat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "editor/dialogs/forms.h"
#include "editor/platform/platform_services.h"

namespace corvane {

frmOscillator::frmOscillator(PlatformServices& services, const CellRecord& cell, QWidget* parent)
    : ModuleDialog(services, cell, parent) {
    setObjectName("frmOscillator");
    SetupDialog();
    QLabel* type = AddLabel("Label1", "Type", 360, 480, 615, 255);
    cboOscType_ = new QComboBox(this);
    type->setBuddy(cboOscType_);
    // A list is read by its current entry; its description says what the entry is.
    cboOscType_->setAccessibleDescription(QStringLiteral("Waveform"));
    cboOscType_->setObjectName("cboOscType");
    cboOscType_->setGeometry(TwipsRect(1095, 480, 3255, 300));
    // Positions are the waveform codes the engine reads.
    cboOscType_->addItems({"Sawtooth wave", "Sine wave", "Triangle wave", "Variable pulse wave"});
    for (int slot = 1; slot <= 4; ++slot) AddValueInput(slot);
    AddAssertionInput(5);
    chkIsBipolar_ = new QCheckBox("Bipolar", this);
    chkIsBipolar_->setObjectName("chkIsBipolar");
    chkIsBipolar_->setGeometry(TwipsRect(4680, 1320, 975, 195 + 60));
    cboOscType_->setCurrentIndex(cell_.Params[kOscWaveform]);
    chkIsBipolar_->setChecked(cell_.Params[kOscBipolar] != 0);
    FinishDialog();
}

void frmOscillator::Store() {
    StoreCommon();
    cell_.Params[kOscWaveform] = static_cast<std::int16_t>(cboOscType_->currentIndex());
    cell_.Params[kOscBipolar] = chkIsBipolar_->isChecked() ? 1 : 0;
}

}  // namespace corvane

// One value input of a module dialog: slider, unit list and value box kept in step.
#include "editor/dialogs/value_row.h"

#include <QComboBox>
#include <QSlider>
#include <algorithm>

#include "editor/dialogs/forms.h"
#include "editor/dialogs/text_box.h"
#include "editor/model/settings.h"
#include "editor/platform/platform_services.h"

namespace corvane {

// Keeps three controls on one value: the slider holds the level, and the box text is derived from
// it in the chosen unit. A change of slider or unit runs RefreshValueText; RETURN or loss of focus
// runs Apply, which goes the other way, from typed text to slider. Load fills the row, ShowWired
// locks it, and ReadyToClose tests the text without taking it over.
ValueRow::ValueRow(PlatformServices& services, QSlider* slider, QComboBox* unitList,
                   TextBox* valueBox, const ValueInputInfo& info, QObject* parent)
    : QObject(parent),
      services_(services),
      slider_(slider),
      unitList_(unitList),
      valueBox_(valueBox),
      info_(info) {
    // QSlider wants the smaller end first, while info may list the larger one first; info_ keeps
    // the given order and Bounds passes it to the conversions.
    slider_->setRange(std::min(info.SliderMin, info.SliderMax),
                      std::max(info.SliderMin, info.SliderMax));
    slider_->setSingleStep(1);
    // A click in the trough moves by 100 levels, one semitone on a pitch input.
    slider_->setPageStep(100);
    // The list is filled before the signals are connected, so adding units does not refresh a
    // half-built row.
    unitList_->clear();
    for (const std::string& unit : DisplayUnits(info)) {
        unitList_->addItem(QString::fromStdString(unit));
        unitList_->setItemData(unitList_->count() - 1, QString::fromStdString(UnitMeaning(unit)),
                               Qt::ToolTipRole);
    }
    connect(unitList_, &QComboBox::currentIndexChanged, this, [this](int position) {
        unitList_->setToolTip(unitList_->itemData(position, Qt::ToolTipRole).toString());
    });
    // Notes, or semitones, chosen by hand on a pitch input decide how the next dialog shows
    // one stored in semitones.
    connect(unitList_, &QComboBox::activated, this, [this](int position) {
        // activated comes from the user's choice only, so the setCurrentIndex in Load does not
        // change this setting.
        if (!OffersNotes(info_)) return;
        const QString unit = unitList_->itemText(position);
        if (unit == QLatin1String(kNotesUnitName) || unit == QLatin1String(kNotesStoredUnit))
            PutIni(kShowNotesKey, unit == QLatin1String(kNotesUnitName) ? "yes" : "no");
    });
    valueBox_->SetTakesReturn(true);

    connect(slider_, &QSlider::valueChanged, this, &ValueRow::RefreshValueText);
    connect(unitList_, &QComboBox::currentIndexChanged, this, &ValueRow::RefreshValueText);
    connect(valueBox_, &TextBox::ReturnTyped, this, &ValueRow::Apply);
    // A wired box is disabled and holds no number, so losing the focus must not bring up the
    // message.
    connect(valueBox_, &TextBox::FocusLost, this, [this] {
        if (valueBox_->isEnabled()) Apply();
    });
}

bool ValueRow::Load(int level, int unitPosition) {
    const bool known = unitPosition >= 0 && unitPosition < static_cast<int>(info_.Units.size());
    if (!known) unitPosition = 0;
    if (OffersNotes(info_))
        unitPosition = DisplayUnitPosition(info_, unitPosition, GetIni(kShowNotesKey) == "yes");
    const bool unitSame = unitList_->currentIndex() == unitPosition;
    unitList_->setCurrentIndex(unitPosition);
    const bool levelSame = slider_->value() == level;
    slider_->setValue(level);
    // Qt signals only real changes. With unit and level both as before, neither handler runs, so
    // the text is redone here over whatever the box held.
    if (unitSame && levelSame) RefreshValueText();
    return known;
}

int ValueRow::Level() const {
    return slider_->value();
}

int ValueRow::UnitPosition() const {
    return StoredUnitPosition(info_, unitList_->currentIndex());
}

void ValueRow::ShowWired(bool wired) {
    slider_->setEnabled(!wired);
    unitList_->setEnabled(!wired);
    valueBox_->setEnabled(!wired);
    // Unwiring leaves this text in the box until Load or RefreshValueText replaces it.
    if (wired) valueBox_->setText(kExternalText);
}

SliderValue ValueRow::Bounds() const {
    return SliderValue{info_.SliderMin, info_.SliderMax, slider_->value()};
}

bool ValueRow::ReadyToClose() {
    if (!valueBox_->isEnabled()) return true;
    SliderValue slider = Bounds();
    const std::string unit = unitList_->currentText().toStdString();
    const std::string typed = valueBox_->text().toStdString();
    // The conversion works on a local copy of the bounds, so the test moves no slider.
    const bool number = info_.Reversed() ? ApplyTypedValueReversed(slider, unit, typed).has_value()
                                         : ApplyTypedValue(slider, unit, typed).has_value();
    if (number) return true;
    // Clicking a button can take the focus from the box, and Apply has then already refused this
    // text; the same message is not shown twice.
    if (valueBox_->text() == refusedText_)
        valueBox_->setFocus(Qt::OtherFocusReason);  // leaving the box has just said so
    else
        Apply();
    return false;
}

void ValueRow::RefreshValueText() {
    // A wired input keeps "External" whatever happens to its level.
    if (!valueBox_->isEnabled() && valueBox_->text() == kExternalText) return;
    // The qualified name reaches the free function; unqualified, it would find this member.
    valueBox_->setText(QString::fromStdString(
        corvane::RefreshValueText(Bounds(), unitList_->currentText().toStdString())));
}

bool ValueRow::Apply() {
    // The message box takes the focus away from the box; that is not a second entry.
    if (applying_) return false;
    applying_ = true;
    SliderValue slider = Bounds();
    const std::string unit = unitList_->currentText().toStdString();
    const std::string typed = valueBox_->text().toStdString();
    std::optional<std::string> text = info_.Reversed()
                                          ? ApplyTypedValueReversed(slider, unit, typed)
                                          : ApplyTypedValue(slider, unit, typed);
    if (!text) {
        refusedText_ = valueBox_->text();
        services_.ShowErrorWithDetail(
            valueBox_->window(), kInvalidNumberMessage,
            QString::fromStdString(ValueRangeText(fieldName_.toStdString(), Bounds(), unit)));
        valueBox_->setFocus(Qt::OtherFocusReason);
        applying_ = false;
        return false;
    }
    refusedText_.clear();
    // Moving the slider can run RefreshValueText, so the text from the conversion is set
    // afterwards and wins.
    slider_->setValue(slider.Value);
    valueBox_->setText(QString::fromStdString(*text));
    applying_ = false;
    return true;
}

}  // namespace corvane

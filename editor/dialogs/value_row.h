// One value input of a module dialog: the slider holds the level, the value box shows it in
// the unit chosen in the unit list, and a typed value is taken over into the slider.
#pragma once

#include <QObject>

#include "editor/model/units.h"

class QComboBox;
class QSlider;

namespace corvane {

class PlatformServices;
class TextBox;

class ValueRow : public QObject {
    Q_OBJECT

  public:
    // The slider's range is info's; a reversed range (+12000 first) is shown on a vertical
    // slider, whose top is its maximum.
    ValueRow(PlatformServices& services, QSlider* slider, QComboBox* unitList, TextBox* valueBox,
             const ValueInputInfo& info, QObject* parent);

    // Sets the unit position and the level; each redoes the value text. A position outside the
    // unit list (from a damaged or foreign project) shows the level in the first unit, and
    // the result is false.
    bool Load(int level, int unitPosition);
    int Level() const;
    // The unit position the project stores (notes are stored as semitones); -1 when none is
    // chosen.
    int UnitPosition() const;

    // A wired input shows "External" with its three controls disabled; otherwise they are
    // enabled and the text is left as it is.
    void ShowWired(bool wired);

    // Takes the typed value over. Text that is not a number shows "Invalid number entered",
    // puts the focus back into the box and returns false.
    bool Apply();
    void RefreshValueText();

    // Whether the dialog may close with this row as it stands: true for a wired row or a box
    // holding a number. Otherwise the focus goes back into the box, with the message unless
    // leaving the box has just shown it.
    bool ReadyToClose();

    QSlider* Slider() const { return slider_; }
    // The field's name in the message about an unreadable number, with the range it takes.
    void SetFieldName(const QString& name) { fieldName_ = name; }

  private:
    SliderValue Bounds() const;

    PlatformServices& services_;
    QSlider* slider_;
    QComboBox* unitList_;
    TextBox* valueBox_;
    ValueInputInfo info_;
    QString fieldName_;
    bool applying_ = false;
    QString refusedText_;  // the text Apply last refused, until a value is taken
};

}  // namespace corvane

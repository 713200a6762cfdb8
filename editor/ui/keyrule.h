// The Keyboard dialog: the key at which the patch sounds as saved, and for each oscillator and
// filter whether it follows the key. It changes nothing; the main window stores the result.
#pragma once

#include <QDialog>
#include <array>

#include "editor/model/key_rule.h"

class QComboBox;
class QLabel;
class QSpinBox;

namespace corvane {

class PlatformServices;

class KeyboardDialog : public QDialog {
    Q_OBJECT

  public:
    // focusCell, when it holds a module that can follow, gets the keyboard focus.
    KeyboardDialog(PlatformServices& services, const Patch& cells, int focusCell = -1,
                   QWidget* parent = nullptr);

    KeySettings Settings() const;

  private:
    // Shows what the settings as they stand make of each module.
    void Refresh();

    Patch cells_;
    KeySettings settings_;
    QSpinBox* reference_ = nullptr;
    QLabel* referenceName_ = nullptr;
    std::array<QComboBox*, kCellCount> choices_{};
    std::array<QLabel*, kCellCount> states_{};
};

}  // namespace corvane

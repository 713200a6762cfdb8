// What the four module dialogs share: the label field, the input and output rows, and the
// OK, Cancel and Help buttons. A dialog edits a copy of the cell; Result() is that copy after
// OK.
#pragma once

#include <QDialog>
#include <QStringList>
#include <array>
#include <memory>

#include "editor/model/catalogue.h"
#include "editor/model/patch.h"

class QLabel;
class QPushButton;
class QTimer;

namespace corvane {

class PlatformServices;
class TextBox;
class ValueRow;

class ModuleDialog : public QDialog {
    Q_OBJECT

  public:
    const CellRecord& Result() const { return cell_; }
    // The cell as the dialog holds it now, as OK would store it.
    CellRecord Current();
    // OK: the dialog's state goes into the copy, then the dialog closes.
    void accept() override;

  signals:
    // A control changed (a slider's burst of moves comes as one): Current() may differ.
    void Edited();

  protected:
    ModuleDialog(PlatformServices& services, const CellRecord& cell, QWidget* parent);

    // Caption, size, label field, the name and arrow of every input and output of the type,
    // and the buttons. Call first.
    void SetupDialog();
    // The slider, value box and unit list of a value input, loaded from the cell.
    void AddValueInput(int slot);
    // The "Present" / "Not present" label of an assertion input.
    void AddAssertionInput(int slot);
    // Shows which inputs are wired (after the value inputs are loaded, so that "External"
    // replaces their text), adds the buttons and centres the dialog. Call last.
    void FinishDialog();
    // A label at a twip rectangle.
    QLabel* AddLabel(const char* name, const QString& text, int left, int top, int width,
                     int height);
    // A plain command button (never the default one: RETURN applies values instead).
    QPushButton* AddButton(const char* name, const QString& text, int left, int top, int width,
                           int height);
    TextBox* AddTextBox(const char* name, int left, int top, int width, int height);

    // An input whose stored unit is not one of its own (unit, as stored) is shown in its first
    // unit, unitShown; the dialog says so once it is on the screen.
    void NoteUnknownUnit(const QString& input, int unit, const QString& unitShown);
    void showEvent(QShowEvent* event) override;

    // Writes the dialog's state into cell_ on OK.
    virtual void Store() = 0;
    // The inputs' levels and units, and the trimmed label text.
    void StoreCommon();

    PlatformServices& services_;
    CellRecord cell_;
    TextBox* identifierBox_ = nullptr;

  private:
    std::array<ValueRow*, kMaxInputs + 1> valueRows_{};
    std::array<QLabel*, kMaxInputs + 1> assertionLabels_{};
    QStringList unknownUnits_;
    bool shown_ = false;
    QTimer* edited_ = nullptr;
};

// The twip row top of input or output number i (1 ... 5).
inline int RowTop(int i) {
    return 1080 + 840 * (i - 1);
}

}  // namespace corvane

// What the four module dialogs share: label field, input and output rows, buttons.
#include "editor/dialogs/module_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "editor/dialogs/forms.h"
#include "editor/dialogs/text_box.h"
#include "editor/dialogs/value_row.h"
#include "editor/model/number_text.h"
#include "editor/platform/platform_services.h"

namespace corvane {
namespace {

// Builds a module's dialog from its catalogue entry and edits a copy of the cell. A derived
// constructor calls SetupDialog, adds the inputs its module has, and calls FinishDialog last,
// which shows the wiring and connects the controls that exist by then. Their changes start a short
// timer that ends in Edited. Current and accept call the derived Store, which brings the controls'
// values back into cell_. Slots count from 1, and a slot without a value row or an assertion label
// has a null entry.
QString Indexed(const char* name, int index) {
    return QString::fromLatin1(name) + QString::number(index);
}

// A slider dragged moves many times a frame: its moves are taken together, at most this long
// after the first.
constexpr int kEditedCoalesceMs = 10;

}  // namespace

// The caller's record is const and stays as it was; Store writes into the copy, which Current
// hands out.
ModuleDialog::ModuleDialog(PlatformServices& services, const CellRecord& cell, QWidget* parent)
    : QDialog(parent), services_(services), cell_(cell) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

QLabel* ModuleDialog::AddLabel(const char* name, const QString& text, int left, int top, int width,
                               int height) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setGeometry(TwipsRect(left, top, width, height));
    return label;
}

QPushButton* ModuleDialog::AddButton(const char* name, const QString& text, int left, int top,
                                     int width, int height) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setGeometry(TwipsRect(left, top, width, height));
    // With neither property set, Enter does not press the button, so Enter in a text box cannot
    // trigger OK.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

TextBox* ModuleDialog::AddTextBox(const char* name, int left, int top, int width, int height) {
    auto* box = new TextBox(this);
    box->setObjectName(name);
    box->setGeometry(TwipsRect(left, top, width, height));
    return box;
}

void ModuleDialog::SetupDialog() {
    const ModuleTypeEntry& entry = CatalogueEntry(cell_.TypeCode);
    setWindowTitle(QString::fromStdString(entry.DisplayName));
    setFixedSize(Px(6120), Px(5190));

    QLabel* caption = AddLabel("Label2", "Label", 360, 120, 735, 255);
    identifierBox_ = AddTextBox("txtModuleIdentifier", 1080, 120, 3255, 285);
    // A screen reader names each control after the caption beside it.
    caption->setBuddy(identifierBox_);
    identifierBox_->setText(QString::fromStdString(cell_.Identifier));

    const QPixmap arrow = ArrowPicture();
    for (int i = 1; i <= entry.InputCount; ++i) {
        // Named afterwards, because AddLabel takes a plain C string and the numbered name is built
        // as a QString. The 255 twips make 17 pixels, the size ArrowPicture draws.
        QLabel* picture = AddLabel("", "", 0, RowTop(i), 255, 255);
        picture->setObjectName(Indexed("imgInputArrow", i));
        picture->setPixmap(arrow);
        QLabel* name =
            AddLabel("", QString::fromStdString(entry.InputNames[i]), 360, RowTop(i), 1335, 255);
        name->setObjectName(Indexed("lblInputName", i));
    }
    for (int j = 1; j <= entry.OutputCount; ++j) {
        QLabel* name =
            AddLabel("", QString::fromStdString(entry.OutputNames[j]), 4680, RowTop(j), 1095, 255);
        name->setObjectName(Indexed("lblOutputName", j));
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLabel* picture = AddLabel("", "", 5880, RowTop(j), 255, 255);
        picture->setObjectName(Indexed("imgOutputArrow", j));
        picture->setPixmap(arrow);
    }
}

void ModuleDialog::AddValueInput(int slot) {
    // A slot that is not a value input gets no controls and no row, and the loops over valueRows_
    // pass over it.
    std::optional<ValueInputInfo> info = ValueInput(cell_.TypeCode, slot);
    if (!info) return;
    const int top = RowTop(slot);
    TextBox* box = AddTextBox("", 1680, top, 1215, 285);
    box->setObjectName(Indexed("txtInputValue", slot));
    auto* units = new QComboBox(this);
    units->setObjectName(Indexed("cboInputUnits", slot));
    units->setGeometry(TwipsRect(3000, top, 1335, 300));
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(Indexed("hsbInputSlider", slot));
    slider->setGeometry(TwipsRect(360, top + 360, 3975, 255));
    const QString input = QString::fromStdString(CatalogueEntry(cell_.TypeCode).InputNames[slot]);
    box->setAccessibleName(input + QStringLiteral(" value"));
    units->setAccessibleDescription(input + QStringLiteral(" unit"));
    slider->setAccessibleName(input + QStringLiteral(" level"));
    auto* row = new ValueRow(services_, slider, units, box, *info, this);
    row->SetFieldName(input);
    // Load comes first: the note needs the unit the list shows afterwards, in place of the unknown
    // one.
    if (!row->Load(cell_.InputLevel[slot], cell_.InputUnit[slot]))
        NoteUnknownUnit(input, cell_.InputUnit[slot], units->currentText());
    valueRows_[slot] = row;
}

// The label stays empty until FinishDialog writes whether the slot is wired.
void ModuleDialog::AddAssertionInput(int slot) {
    QLabel* label = AddLabel("", "", 1680, RowTop(slot), 1215, 255);
    label->setObjectName(Indexed("lblInputAssertion", slot));
    // Read by its state, "Present" or "Not present": the caption before it names the input.
    label->setAccessibleDescription(
        QString::fromStdString(CatalogueEntry(cell_.TypeCode).InputNames[slot]) +
        QStringLiteral(": whether a module feeds it"));
    assertionLabels_[slot] = label;
}

void ModuleDialog::FinishDialog() {
    for (int slot = 1; slot <= kMaxInputs; ++slot) {
        const bool wired = cell_.IsConnected(slot);
        if (valueRows_[slot]) valueRows_[slot]->ShowWired(wired);
        if (assertionLabels_[slot])
            assertionLabels_[slot]->setText(wired ? kPresentText : kNotPresentText);
    }
    QPushButton* ok = AddButton("cmdOKButton", "OK", 4920, 3480, 975, 375);
    QPushButton* cancel = AddButton("cmdCancelButton", "Cancel", 4920, 4080, 975, 375);
    // Clicking Cancel must not first take over a half-typed value (and complain about it).
    cancel->setFocusPolicy(Qt::TabFocus);
    QPushButton* help = AddButton("cmdHelpButton", "Help", 4920, 4680, 975, 375);
    connect(ok, &QPushButton::clicked, this, &ModuleDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ModuleDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { services_.ShowHelp(ModuleHelpContext(cell_.TypeCode)); });
    // Every control that can change the cell says so, whatever the dialog's type: the views
    // of the patch follow while the dialog is open.
    edited_ = new QTimer(this);
    edited_->setSingleShot(true);
    edited_->setInterval(kEditedCoalesceMs);
    connect(edited_, &QTimer::timeout, this, &ModuleDialog::Edited);
    // A running timer is not restarted, so a long drag is still reported along the way instead of
    // only after it pauses. Moves at 0, 4 and 8 ms give one Edited at about 10 ms; a move at 12 ms
    // starts the timer again.
    const auto changed = [this] {
        if (!edited_->isActive()) edited_->start();
    };
    // Connected after the rows were loaded and the wiring shown, so filling the dialog does not
    // count as an edit. A control added after this point would not be watched.
    for (QSlider* slider : findChildren<QSlider*>())
        connect(slider, &QSlider::valueChanged, this, changed);
    for (QComboBox* list : findChildren<QComboBox*>())
        connect(list, &QComboBox::currentIndexChanged, this, changed);
    for (QLineEdit* box : findChildren<QLineEdit*>())
        connect(box, &QLineEdit::textChanged, this, changed);
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        if (button != ok && button != cancel && button != help) {
            // A plain button sends clicked, and one whose state is changed for it sends toggled. A
            // checkable button that is clicked sends both, which the timer merges into one Edited.
            connect(button, &QAbstractButton::toggled, this, changed);
            connect(button, &QAbstractButton::clicked, this, changed);
        }
    CenterForm(*this);
}

// Collected instead of shown at once, because the rows are loaded while the dialog is still being
// built; showEvent brings the notes up together, one to a line.
void ModuleDialog::NoteUnknownUnit(const QString& input, int unit, const QString& unitShown) {
    unknownUnits_ += QStringLiteral(
                         "%1: unit %2 is not one of its units. Its level is kept and "
                         "shown in %3.")
                         .arg(input)
                         .arg(unit)
                         .arg(unitShown);
}

void ModuleDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once, for instance after being hidden; shown_ keeps the
    // message from coming back.
    if (shown_ || unknownUnits_.isEmpty()) return;
    shown_ = true;
    // Once the dialog is up, so that the message stands over it.
    QTimer::singleShot(0, this,
                       [this] { services_.ShowInformation(this, unknownUnits_.join('\n')); });
}

// Gives the cell as the controls stand now, without waiting for OK, as a copy the caller may keep.
CellRecord ModuleDialog::Current() {
    // Store only writes what the controls hold, so doing it early changes nothing for OK.
    Store();
    return cell_;
}

void ModuleDialog::StoreCommon() {
    for (int slot = 1; slot <= kMaxInputs; ++slot) {
        // A slot without a value row keeps the level and unit it came with.
        if (!valueRows_[slot]) continue;
        // The values are narrowed to 16 bits, so a row must deliver a level and a unit position
        // between -32768 and 32767.
        cell_.InputLevel[slot] = static_cast<std::int16_t>(valueRows_[slot]->Level());
        cell_.InputUnit[slot] = static_cast<std::int16_t>(valueRows_[slot]->UnitPosition());
    }
    // Blanks around the label are dropped, so " lead " is stored as "lead".
    cell_.Identifier = std::string(TrimBlanks(identifierBox_->text().toStdString()));
}

// The first row that is not ready stops the closing, before Store has written anything.
void ModuleDialog::accept() {
    // A click on OK right after an unreadable number has been refused must not close the
    // dialog as if nothing had been typed.
    for (ValueRow* row : valueRows_)
        if (row && !row->ReadyToClose()) return;
    // Stored before the dialog closes, so that whoever reacts to the acceptance finds the final
    // values in cell_.
    Store();
    QDialog::accept();
}

}  // namespace corvane

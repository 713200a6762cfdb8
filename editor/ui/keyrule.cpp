// The Keyboard dialog: the reference key and which oscillators and filters follow the key.
#include "editor/ui/keyrule.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/dialogs/forms.h"
#include "editor/model/cell_description.h"
#include "editor/platform/platform_services.h"

namespace corvane {
namespace {

// The choices in the order of KeyChoice.
constexpr const char* kChoiceNames[] = {"Default", "Follows the key", "Fixed"};

// Edits the patch's key settings in a working copy and shows at once what they would do. Each
// change in the reference box or a choice list is stored in settings_ and followed by Refresh,
// which applies the settings to a scratch patch and words the resulting rule for each module. The
// patch handed in stays untouched; the caller takes the outcome from Settings. The arrays of
// widgets are indexed by cell, with null where the cell has no row.
QString StateText(const CellRecord& cell, const CellKeyRule& rule) {
    if (!rule.Follows) return QStringLiteral("Does not follow");
    // Tested before the input name is looked up, since Input is used as an index only for a module
    // that can follow.
    if (rule.Unable()) return QStringLiteral("Cannot follow: every pitch input is wired");
    return QStringLiteral("Follows through ") +
           ToQString(CatalogueEntry(cell.TypeCode).InputNames[rule.Input]);
}

}  // namespace

KeyboardDialog::KeyboardDialog(PlatformServices& services, const Patch& cells, int focusCell,
                               QWidget* parent)
    : QDialog(parent), cells_(cells), settings_(KeySettingsOf(cells)) {
    setObjectName(QStringLiteral("frmKeyboard"));
    setWindowTitle(QStringLiteral("Keyboard"));
    setFont(SmallFont());
    auto* layout = new QVBoxLayout(this);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto* referenceLabel = new QLabel(QStringLiteral("&Reference key:"), this);
    reference_ = new QSpinBox(this);
    reference_->setObjectName(QStringLiteral("txtReferenceKey"));
    reference_->setRange(kLowestKey, kHighestKey);
    // Set before the signal is connected: Refresh writes to referenceName_, which does not exist
    // yet at this point.
    reference_->setValue(settings_.Reference);
    reference_->setToolTip(QStringLiteral("The key at which the patch sounds as saved"));
    referenceLabel->setBuddy(reference_);
    referenceName_ = new QLabel(this);
    referenceName_->setObjectName(QStringLiteral("lblReferenceName"));
    grid->addWidget(referenceLabel, 0, 0);
    grid->addWidget(reference_, 0, 1);
    grid->addWidget(referenceName_, 0, 2);
    connect(reference_, &QSpinBox::valueChanged, this, [this](int key) {
        settings_.Reference = key;
        Refresh();
    });

    // Row 0 holds the reference key. Rows count only the modules that can follow, so they differ
    // from the cell number k.
    int row = 1;
    for (int k = 0; k < kCellCount; ++k) {
        if (!CanFollowKey(cells_[k].TypeCode)) continue;
        // "Cell 1, 2: Oscillator Lead", as a screen reader names the cell in the grid.
        const QString title = ToQString(CellPlace(k) + ": " + ModuleTitle(cells_[k]));
        auto* name = new QLabel(title, this);
        auto* choice = new QComboBox(this);
        choice->setObjectName(QStringLiteral("cboKeyChoice%1").arg(k));
        choice->setAccessibleName(title);
        for (const char* text : kChoiceNames) choice->addItem(QString::fromLatin1(text));
        // The saved choice is shown before the connection is made, so filling the list does not
        // count as a change. The cast here and the one in the handler need kChoiceNames to keep
        // the order of KeyChoice: index 1 is "Follows the key".
        choice->setCurrentIndex(static_cast<int>(settings_.Choices[k]));
        name->setBuddy(choice);
        auto* state = new QLabel(this);
        state->setObjectName(QStringLiteral("lblKeyState%1").arg(k));
        grid->addWidget(name, row, 0);
        grid->addWidget(choice, row, 1);
        grid->addWidget(state, row, 2);
        ++row;
        choices_[k] = choice;
        states_[k] = state;
        connect(choice, &QComboBox::currentIndexChanged, this, [this, k](int index) {
            settings_.Choices[k] = static_cast<KeyChoice>(index);
            Refresh();
        });
        if (k == focusCell) choice->setFocus(Qt::OtherFocusReason);
    }
    // Still 1 when the loop added no module row.
    if (row == 1) {
        auto* none = new QLabel(QStringLiteral("The patch has no oscillator or filter."), this);
        none->setObjectName(QStringLiteral("lblNoFollowers"));
        grid->addWidget(none, row, 0, 1, 3);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName(QStringLiteral("cmdHelp"));
    // The services are captured by reference, so they must outlive the dialog.
    connect(help, &QPushButton::clicked, this,
            [&services] { services.ShowHelp(HelpContext::Keyboard); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    Refresh();
    CenterForm(*this);
}

// Gives the settings as they stand, whether or not OK was pressed; the caller must check the
// dialog's result first.
KeySettings KeyboardDialog::Settings() const {
    return settings_;
}

void KeyboardDialog::Refresh() {
    referenceName_->setText(ToQString(KeyName(settings_.Reference)));
    // A fresh copy each time, so that settings tried earlier leave no trace in the rule.
    Patch shown = cells_;
    ApplyKeySettings(shown, settings_);
    const KeyRule rule = KeyRuleOf(shown);
    for (int k = 0; k < kCellCount; ++k) {
        // Cells without a row have neither a list nor a state label.
        if (!choices_[k]) continue;
        // The default item says what the default is for this module as it is wired.
        choices_[k]->setItemText(0, rule[k].ByDefault ? QStringLiteral("Default (follows)")
                                                      : QStringLiteral("Default (fixed)"));
        states_[k]->setText(StateText(shown[k], rule[k]));
    }
}

}  // namespace corvane

// The "Make connection" dialog: which output of the dragged module feeds which free input of
// the module it was dropped on.
#include "editor/ui/connect.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "editor/dialogs/forms.h"
#include "editor/model/catalogue.h"
#include "editor/platform/platform_services.h"
#include "editor/ui/cell_picture.h"
#include "editor/ui/resource.h"

namespace corvane {
namespace {

// The rectangle is in pixels, unlike the one Button works out from twips. Scaled contents stretch
// the picture to fill it, whatever the pixmap's own size.
QLabel* Picture(QWidget* parent, const char* name, const QPixmap& picture, const QRect& where) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(picture);
    label->setScaledContents(true);
    label->setGeometry(where);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int top) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(TwipsRect(4560, top, 975, 375));
    return button;
}

}  // namespace

// The patch and the resources are read during construction and not kept, so later changes to the
// patch do not show. The services are different: the Help button holds a reference to them, so
// they must outlive the dialog.
ConnectDialog::ConnectDialog(PlatformServices& services, const ResourceWindow& resources,
                             const Patch& cells, int source, int destination, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmConnect"));
    setWindowTitle(QStringLiteral("Make connection"));
    setFixedSize(Px(5760), Px(2520));
    setFont(SmallFont());

    const CellRecord& from = cells[source];
    const CellRecord& to = cells[destination];
    // Each module as its cell shows it, with its own waveform, envelope shape or format.
    auto cellPicture = [&resources](const CellRecord& cell) {
        return QPixmap::fromImage(CellPicture(resources.ModuleIcon(cell.TypeCode), cell));
    };
    auto typeName = [](const CellRecord& cell) {
        return ToQString(CatalogueEntry(cell.TypeCode).DisplayName);
    };
    Picture(this, "imgSourceIcon", cellPicture(from), QRect(Px(960), Px(120), 32, 32))
        ->setAccessibleName(QStringLiteral("From ") + typeName(from));
    Picture(this, "imgArrow", resources.Arrow(), TwipsRect(2160, 240, 255, 255))
        ->setAccessibleName(QStringLiteral("to"));
    Picture(this, "imgDestinationIcon", cellPicture(to), QRect(Px(3120), Px(120), 32, 32))
        ->setAccessibleName(QStringLiteral("To ") + typeName(to));

    auto* sourceFrame = new QGroupBox(QStringLiteral("Source"), this);
    sourceFrame->setObjectName(QStringLiteral("Frame1"));
    sourceFrame->setGeometry(TwipsRect(240, 720, 1935, 1695));
    auto* destinationFrame = new QGroupBox(QStringLiteral("Destination"), this);
    destinationFrame->setObjectName(QStringLiteral("Frame2"));
    destinationFrame->setGeometry(TwipsRect(2400, 720, 1935, 1695));

    // Worked out once; it decides which buttons are shown, enabled and checked below, and whether
    // OK can be used.
    const ConnectionChoice choice = ConnectionChoices(cells, source, destination);
    const ModuleTypeEntry& fromType = CatalogueEntry(from.TypeCode);
    const ModuleTypeEntry& toType = CatalogueEntry(to.TypeCode);

    outputs_ = new QButtonGroup(this);
    // A button is made for every possible output and the surplus ones are hidden. Names are read
    // just for outputs that exist. Rows are 240 twips apart, so the third starts at 360 + 480 =
    // 840.
    for (int o = 1; o <= kMaxOutputs; ++o) {
        auto* button = new QRadioButton(sourceFrame);
        button->setObjectName(QStringLiteral("optSourceOutput%1").arg(o));
        button->setGeometry(TwipsRect(120, 360 + 240 * (o - 1), 1695, 255));
        // The id is the output's 1-based number, which lets SelectedOutput hand back checkedId
        // directly. The inputs work the same way.
        outputs_->addButton(button, o);
        button->setVisible(o <= choice.OutputCount);
        if (o <= choice.OutputCount) button->setText(ToQString(fromType.OutputNames[o]));
    }

    inputs_ = new QButtonGroup(this);
    for (int i = 1; i <= kMaxInputs; ++i) {
        auto* button = new QRadioButton(destinationFrame);
        button->setObjectName(QStringLiteral("optDestinationInput%1").arg(i));
        button->setGeometry(TwipsRect(120, 360 + 240 * (i - 1), 1695, 255));
        inputs_->addButton(button, i);
        button->setVisible(i <= choice.InputCount);
        if (i <= choice.InputCount) {
            button->setText(ToQString(toType.InputNames[i]));
            // An input already in use stays listed but disabled, so the rows still match the
            // module's input numbers.
            button->setEnabled(choice.InputFree[i]);
        }
    }

    ok_ = Button(this, "cmdOK", "OK", 840);
    QPushButton* cancel = Button(this, "cmdCancel", "Cancel", 1440);
    QPushButton* help = Button(this, "cmdHelp", "Help", 2040);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [&services] { services.ShowHelp(HelpContext::Connections); });

    if (choice.Possible()) {
        outputs_->button(1)->setChecked(true);
        // The first free input need not be input 1: with input 1 wired and input 2 free, the
        // second button is checked. QButtonGroup::button returns null for an unknown id, so this
        // relies on Possible() holding only when an output and a free input exist.
        inputs_->button(choice.FirstFreeInput)->setChecked(true);
    } else {
        // Nothing can be connected: leave no input selected and only Cancel and Help usable.
        if (choice.OutputCount > 0) outputs_->button(1)->setChecked(true);
        // With OK disabled the dialog cannot be accepted from its buttons, so callers never act on
        // the missing input.
        ok_->setEnabled(false);
    }
    CenterForm(*this);
}

// checkedId gives -1 when nothing is checked, which becomes 0. Cancel leaves the selection as it
// was, so the dialog's result, not this number, tells whether the user agreed.
int ConnectDialog::SelectedOutput() const {
    return std::max(outputs_->checkedId(), 0);
}

int ConnectDialog::SelectedInput() const {
    return std::max(inputs_->checkedId(), 0);
}

}  // namespace corvane

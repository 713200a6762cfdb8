// The hidden resource window: the module pictures, the arrow, and the two pop-up menus.
#include "editor/ui/resource.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>

#include "editor/model/catalogue.h"

// The pictures are compiled into this static library; its resources must be registered by hand.
static void InitPictureResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // corvane.
    Q_INIT_RESOURCE(corvedit);
}

namespace corvane {
namespace {

// Drawn at the screen's device pixel ratio, so that a scaled screen shows the drawing sharp
// at its logical size instead of a small picture stretched.
QPixmap Render(const QString& name, qreal size) {
    // Without an application object there is no screen to ask, so the picture is drawn at a ratio
    // of 1. At a ratio of 1.5, size 32 gives a pixmap of 48 by 48 pixels.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const int pixels = qRound(size * ratio);
    QPixmap picture(pixels, pixels);
    // Set before the painter is opened, so that painting is in logical units: the drawing fills
    // size by size whatever the pixel count.
    picture.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents; without this fill, the parts the drawing leaves open
    // would show garbage.
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/corvane/icons/") + name);
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return picture;
}

// The captions of the types the menu names but nothing can place.
constexpr const char* kExtraTypes[] = {"Low-frequency oscillator",
                                       "Noise generator",
                                       "Clock generator",
                                       "WAV sample input",
                                       "High-pass filter",
                                       "Glide generator",
                                       "Sample and hold",
                                       "Sequencer",
                                       "Control voltage source",
                                       "Amplitude modulator",
                                       "Voltage-controlled amplifier",
                                       "Mixer",
                                       "Inverter"};

// Each code here is also an index into moduleIcons_, so it must lie between 0 and kMaxTypeCode.
// The kEmptyCell row must stay, because both ModuleIcon methods fall back on it for a code that
// has no picture.
const struct {
    int code;
    const char* file;
} kPictures[] = {{kEmptyCell, "empty.svg"},
                 {kOscillator, "oscillator.svg"},
                 {kLowPassFilter, "lowpass.svg"},
                 {kEnvelopeGenerator, "envelope.svg"},
                 {kFileDump, "filedump.svg"}};

// These dynamic properties carry a number on a menu item, so that whoever receives the chosen
// QAction can read it back without parsing the object name or caption.
const char* const kRemoveInputProperty = "removeInput";
const char* const kNewTypeProperty = "newTypeCode";

}  // namespace

// The resources are registered first, since every Render call below loads from them. The labels
// and menus are children of this window and are deleted with it.
ResourceWindow::ResourceWindow(QWidget* parent) : QWidget(parent) {
    InitPictureResources();
    setObjectName(QStringLiteral("frmResources"));
    setWindowTitle(QStringLiteral("Hidden Resources"));
    for (const auto& picture : kPictures) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("imgModuleIcon%1").arg(picture.code));
        label->setPixmap(Render(QString::fromLatin1(picture.file), 32));
        moduleIcons_[picture.code] = label;
    }
    arrow_ = new QLabel(this);
    arrow_->setObjectName(QStringLiteral("imgArrow"));
    arrow_->setPixmap(Render(QStringLiteral("arrow.svg"), 17));
    logo_ = Render(QStringLiteral("logo.svg"), 32);
    BuildNewMenu();
    BuildModifyMenuFrame();
}

// The range is checked before the array is indexed, and an unfilled slot counts as a code without
// a picture.
QPixmap ResourceWindow::ModuleIcon(int typeCode) const {
    if (typeCode < 0 || typeCode > kMaxTypeCode || !moduleIcons_[typeCode]) typeCode = kEmptyCell;
    return moduleIcons_[typeCode]->pixmap();
}

// Any scale other than 1 draws the SVG anew rather than stretching the label's pixmap, so edges
// stay sharp: a scale of 1.5 gives a logical size of 48. Nothing is cached, so each such call
// costs a full render.
QPixmap ResourceWindow::ModuleIcon(int typeCode, qreal scale) const {
    if (scale == 1) return ModuleIcon(typeCode);
    if (typeCode < 0 || typeCode > kMaxTypeCode || !moduleIcons_[typeCode]) typeCode = kEmptyCell;
    for (const auto& picture : kPictures)
        if (picture.code == typeCode) return Render(QString::fromLatin1(picture.file), 32 * scale);
    return ModuleIcon(typeCode);
}

QPixmap ResourceWindow::Arrow() const {
    return arrow_->pixmap();
}

QPixmap ResourceWindow::Logo() const {
    return logo_;
}

// Being static, it can run before any ResourceWindow exists, so it registers the resources itself.
QIcon ResourceWindow::AppIcon() {
    InitPictureResources();
    QIcon icon;
    // One design for the window, the desktop and the splash and About logo.
    for (int size : {16, 32, 48, 64}) icon.addPixmap(Render(QStringLiteral("logo.svg"), size));
    return icon;
}

void ResourceWindow::BuildNewMenu() {
    newMenu_ = new QMenu(QStringLiteral("New Pop Up"), this);
    newMenu_->setObjectName(QStringLiteral("mnuNew"));
    // The captions run parallel to kNewMenuItems, so a type added or moved in one must be added or
    // moved in the other, and the loop's count kept in step.
    const char* captions[] = {"&Oscillator", "Low-pass &filter", "&Envelope generator",
                              "File &dump"};
    for (int n = 0; n < 4; ++n) {
        QAction* item = newMenu_->addAction(QString::fromLatin1(captions[n]));
        item->setObjectName(QStringLiteral("mnuNewSelectModuleType%1").arg(kNewMenuItems[n]));
        // Dividing by ten turns the item index back into the type code that TypeCodeOfNewItem
        // returns.
        item->setProperty(kNewTypeProperty, kNewMenuItems[n] / 10);
    }
    newMenu_->addSeparator()->setObjectName(QStringLiteral("mnuLine"));
    // Greyed out, the types below would look merely unavailable for now; say why.
    newMenu_->setToolTipsVisible(true);
    const QString missing = QStringLiteral("This version of Corvane does not have this module.");
    // The count must match the length of kExtraTypes. These items get no type code property, so
    // TypeCodeOfNewItem gives 0 for them.
    for (int n = 0; n < 13; ++n) {
        QAction* item = newMenu_->addAction(QString::fromLatin1(kExtraTypes[n]));
        item->setObjectName(QStringLiteral("mnuExtra%1").arg(n + 1));
        item->setEnabled(false);
        item->setToolTip(missing);
        item->setStatusTip(missing);
    }
}

int ResourceWindow::TypeCodeOfNewItem(const QAction* action) {
    // A property that was never set is an invalid QVariant, whose toInt() is 0, so foreign actions
    // need no test of their own.
    return action ? action->property(kNewTypeProperty).toInt() : 0;
}

void ResourceWindow::BuildModifyMenuFrame() {
    modifyMenu_ = new QMenu(QStringLiteral("Modify Pop up"), this);
    modifyMenu_->setObjectName(QStringLiteral("mnuModify"));
    expand_ = modifyMenu_->addAction(QStringLiteral("&Expand"));
    expand_->setObjectName(QStringLiteral("mnuModifyExpand"));
    delete_ = modifyMenu_->addAction(QStringLiteral("&Delete"));
    delete_->setObjectName(QStringLiteral("mnuModifyDelete"));
    removeInputMenu_ = new QMenu(QStringLiteral("&Remove input"), modifyMenu_);
    removeInputMenu_->setObjectName(QStringLiteral("mnuModifyRemoveInput"));
    removeInputMenu_->menuAction()->setObjectName(QStringLiteral("mnuModifyRemoveInput"));
    modifyMenu_->addMenu(removeInputMenu_);
    // Input 1 gets its item now, still without a caption, and TrimModifyMenu spares it, so the
    // submenu is never empty.
    RemoveInputItem(1);
    modifyLine_ = modifyMenu_->addSeparator();
    modifyLine_->setObjectName(QStringLiteral("mnuModifyLine"));
    play_ = modifyMenu_->addAction(QStringLiteral("&Play sample"));
    play_->setObjectName(QStringLiteral("mnuModifyPlay"));
}

// Finds the item by its object name or else appends it, so asking twice for the same input gives
// the same QAction.
QAction* ResourceWindow::RemoveInputItem(int input) {
    const QString name = QStringLiteral("mnuModifyRemoveInputNumber%1").arg(input);
    for (QAction* item : removeInputMenu_->actions())
        if (item->objectName() == name) return item;
    QAction* item = removeInputMenu_->addAction(QString());
    item->setObjectName(name);
    item->setProperty(kRemoveInputProperty, input);
    return item;
}

// The one menu is reused for every module. Trimming first removes items left by a type with more
// inputs: after a type with three inputs, one with a single input keeps item 1 and loses 2 and 3.
// The returned reference is to that shared menu, so the next call changes it.
QMenu& ResourceWindow::BuildModifyMenu(const CellRecord& cell, bool playable) {
    const ModuleTypeEntry& type = CatalogueEntry(cell.TypeCode);
    TrimModifyMenu();
    // Inputs are numbered from 1, in InputNames as in IsConnected, and the same number becomes the
    // access key.
    for (int i = 1; i <= type.InputCount; ++i) {
        QAction* item = RemoveInputItem(i);
        // The digit is the item's access key.
        item->setText(
            QStringLiteral("&%1 %2").arg(i).arg(QString::fromStdString(type.InputNames[i])));
        item->setEnabled(cell.IsConnected(i));
    }
    // Item 1 remains even for a type without inputs, so the submenu as a whole is disabled to keep
    // it out of reach.
    removeInputMenu_->menuAction()->setEnabled(type.InputCount > 0);
    const bool fileDump = cell.TypeCode == kFileDump;
    modifyLine_->setVisible(fileDump);
    play_->setVisible(fileDump);
    play_->setEnabled(fileDump && playable);
    return *modifyMenu_;
}

void ResourceWindow::TrimModifyMenu() {
    // actions() returns a copy of the list, so items can be removed and deleted during the loop. A
    // pointer to an item above input 1 must not be used after this.
    for (QAction* item : removeInputMenu_->actions())
        if (InputOfRemoveItem(item) > 1) {
            removeInputMenu_->removeAction(item);
            delete item;
        }
}

int ResourceWindow::InputOfRemoveItem(const QAction* action) {
    return action ? action->property(kRemoveInputProperty).toInt() : 0;
}

}  // namespace corvane

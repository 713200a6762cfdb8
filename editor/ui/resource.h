// The hidden resource window: the module pictures, the arrow, and the two pop-up menus.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include "editor/model/patch.h"

class QAction;
class QLabel;
class QMenu;

namespace corvane {

// Item indexes of "New Pop Up": ten times the type code each item places.
inline constexpr int kNewMenuItems[] = {10 * kOscillator, 10 * kLowPassFilter,
                                        10 * kEnvelopeGenerator, 10 * kFileDump};

class ResourceWindow : public QWidget {
    Q_OBJECT

  public:
    explicit ResourceWindow(QWidget* parent = nullptr);

    // The picture of a cell's type; the empty-cell picture for 0 and for any code without one.
    QPixmap ModuleIcon(int typeCode) const;
    // The same picture drawn scale times its size (the one above at 1).
    QPixmap ModuleIcon(int typeCode, qreal scale) const;
    QPixmap Arrow() const;
    // The logo of the splash and About windows.
    QPixmap Logo() const;
    // The application's icon.
    static QIcon AppIcon();

    // "New Pop Up": the four module types, then thirteen types that cannot be placed yet.
    QMenu& NewMenu() { return *newMenu_; }
    // The type code a "New Pop Up" item places, or 0 for any other action.
    static int TypeCodeOfNewItem(const QAction* action);

    // "Modify Pop up", built anew for the module of cell: one "Remove input" item per input of
    // its type, enabled only for connected inputs; the "Play sample" pair only for a File dump,
    // enabled when playable.
    QMenu& BuildModifyMenu(const CellRecord& cell, bool playable);
    // Drops the "Remove input" items the last build added beyond the first.
    void TrimModifyMenu();
    QMenu& ModifyMenu() { return *modifyMenu_; }
    QMenu& RemoveInputMenu() { return *removeInputMenu_; }
    QAction* ExpandAction() const { return expand_; }
    QAction* DeleteAction() const { return delete_; }
    QAction* PlayAction() const { return play_; }
    // The input a "Remove input" item disconnects, or 0 for any other action.
    static int InputOfRemoveItem(const QAction* action);

  private:
    void BuildNewMenu();
    void BuildModifyMenuFrame();
    QAction* RemoveInputItem(int input);

    QLabel* moduleIcons_[kMaxTypeCode + 1] = {};
    QLabel* arrow_ = nullptr;
    QPixmap logo_;
    QMenu* newMenu_ = nullptr;
    QMenu* modifyMenu_ = nullptr;
    QMenu* removeInputMenu_ = nullptr;
    QAction* expand_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* modifyLine_ = nullptr;
    QAction* play_ = nullptr;
};

}  // namespace corvane

// The platform services the dialogs use, and the geometry helpers shared by the dialogs.
#include "dialog_services.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include "editor_state.h"

namespace corvane {
namespace {

// Blocks in exec until the user closes the box, so the caller carries on only after the message
// has been seen.
void MessageBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text) {
    QMessageBox box(icon, kAppTitle, QString::fromStdString(text), QMessageBox::Ok, parent);
    box.exec();
}

DialogServices MakeDefaultDialogServices() {
    DialogServices services;
    services.ShowError = [](QWidget* parent, const std::string& text) {
        MessageBox(parent, QMessageBox::Warning, text);
    };
    services.ShowInformation = [](QWidget* parent, const std::string& text) {
        MessageBox(parent, QMessageBox::Information, text);
    };
    return services;
}

}  // namespace

// Built on the first call and shared from then on. Callers get a reference, so replacing a
// function in it changes what later callers use.
DialogServices& TheDialogServices() {
    static DialogServices services = MakeDefaultDialogServices();
    return services;
}

QPixmap ArrowPicture() {
    QPixmap picture(17, 17);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The shaft runs one pixel into the head, which starts at x = 8, so no gap shows between them.
    painter.drawRect(1, 6, 8, 5);
    painter.drawPolygon(QPolygon({QPoint(8, 1), QPoint(16, 8), QPoint(8, 15)}));
    return picture;
}

// Qt stacks override cursors, so nested objects work: the ordinary pointer returns when the
// outermost one is destroyed.
BusyPointer::BusyPointer() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer() {
    QApplication::restoreOverrideCursor();
}

}  // namespace corvane

// A one-line text box with Tab selection and reports of RETURN and focus loss.
#include "editor/dialogs/text_box.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace corvane {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {}

void TextBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (selectsOnEntry_) {
        selectAll();
        return;
    }
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        // The text without the blanks around it: a value's leading blank is left out, and
        // the selection still reaches the last character.
        const QString all = text();
        int first = 0;
        while (first < all.size() && all[first].isSpace()) ++first;
        int last = all.size();
        while (last > first && all[last - 1].isSpace()) --last;
        setSelection(first, last - first);
    } else if (reason == Qt::MouseFocusReason) {
        // A click places the caret; nothing is selected.
        const int caret = cursorPosition();
        deselect();
        setCursorPosition(caret);
    }
}

void TextBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) emit FocusLost();
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    if (takesReturn_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        emit ReturnTyped();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace corvane

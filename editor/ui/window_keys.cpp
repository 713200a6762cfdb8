// F1 in a dialog: the dialog's own Help button.
#include "window_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace corvane {

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    QWidget* window = widget->window();
    for (const char* name : {"cmdHelpButton", "cmdHelp"}) {
        auto* help = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (help && help->isVisible() && help->isEnabled()) {
            help->click();
            return true;
        }
    }
    return false;
}

}  // namespace corvane

// F1 in a dialog: the dialog's own Help button.
#include "editor/ui/window_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace corvane {
namespace {

QAbstractButton* HelpButtonOf(QObject* watched) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return nullptr;
    for (const char* name : {"cmdHelpButton", "cmdHelp"}) {
        auto* help = widget->window()->findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (help && help->isVisible() && help->isEnabled()) return help;
    }
    return nullptr;
}

}  // namespace

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
    QAbstractButton* help = HelpButtonOf(watched);
    if (!help) return false;
    // The key is the dialog's, not a shortcut of a window behind it.
    key->accept();
    if (event->type() == QEvent::KeyPress) help->click();
    return true;
}

}  // namespace corvane

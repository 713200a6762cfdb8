// Helpers shared by the editor's windows: twips, centring, message-box texts.
#include "editor/dialogs/forms.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace corvane {

QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

void CenterForm(QWidget& window) {
    const QSize size = window.frameGeometry().size();
    // On a large screen a dialog far from a small main window is lost: it stands in the middle
    // of the window it belongs to, and only a window without one goes to the screen's middle.
    const QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    if (parent && parent->isVisible()) {
        const QRect area = parent->frameGeometry();
        QPoint at(area.left() + (area.width() - size.width()) / 2,
                  area.top() + (area.height() - size.height()) / 2);
        // A dialog larger than a window near the screen's edge stays on the screen.
        if (const QScreen* screen = parent->screen()) {
            const QRect room = screen->availableGeometry();
            at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - size.width())));
            at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - size.height())));
        }
        window.move(at);
        return;
    }
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    window.move(area.left() + (area.width() - size.width()) / 2,
                area.top() + (area.height() - size.height()) / 2);
}

bool DarkTheme() {
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QFont SmallFont() {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    return font;
}

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

std::string ToStdString(const QString& text) {
    return text.toStdString();
}

std::string ToPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QPixmap ArrowPicture() {
    // At the screen's device pixel ratio, so that it stays sharp on a scaled screen.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap picture(qRound(17 * ratio), qRound(17 * ratio));
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRect(1, 6, 8, 5);
    painter.drawPolygon(QPolygon({QPoint(8, 1), QPoint(16, 8), QPoint(8, 15)}));
    return picture;
}

}  // namespace corvane

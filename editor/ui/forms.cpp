// Helpers shared by the editor's windows: twips, centring, message-box texts.
#include "forms.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <QWidget>

namespace corvane {

// Converts twips rectangles and text for Qt, and supplies the look the dialogs share: a font, a
// centred position and an arrow picture. The functions keep no state, so they can be called in any
// order once the Qt application exists.
QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

void CenterForm(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The whole screen counts, panels included: a 400 pixel wide window on a 1920 pixel screen
    // starting at 0 goes to x = 760.
    const QRect area = screen->geometry();
    const QSize size = window.frameGeometry().size();
    window.move(area.left() + (area.width() - size.width()) / 2,
                area.top() + (area.height() - size.height()) / 2);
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

// Paths use the system's file name encoding, other texts UTF-8, so pair this with FromPath, not
// ToQString.
std::string ToPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QPixmap ArrowPicture() {
    QPixmap picture(17, 17);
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

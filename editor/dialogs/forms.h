// Helpers shared by the editor's windows: twips, centring, message-box texts.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <string>

class QWidget;

namespace corvane {

// The windows were laid out in twips; this screen is taken as 15 twips to the pixel.
inline constexpr int kTwipsPerPixel = 15;

constexpr int Px(int twips) {
    return twips / kTwipsPerPixel;
}

// A rectangle given in twips (left, top, width, height), in pixels.
QRect TwipsRect(int left, int top, int width, int height);

// Moves a window so that it stands in the middle of the screen it is on.
void CenterForm(QWidget& window);

// Whether the desktop's theme is a dark one (its window colour is dark): the windows that have
// colours of their own then take the theme's instead.
bool DarkTheme();

// The small type the cell labels and dialogs use.
QFont SmallFont();

QString ToQString(const std::string& text);
std::string ToStdString(const QString& text);
// A path as the file functions take it (the file system's encoding).
std::string ToPath(const QString& path);
QString FromPath(const std::string& path);

// The small arrow drawn beside each input and output in the module dialogs.
QPixmap ArrowPicture();

}  // namespace corvane

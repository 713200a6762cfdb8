// The platform services the dialogs use (message boxes, help), replaceable so that tests can
// answer them, and the geometry helpers shared by the dialogs.
#pragma once

#include <functional>
#include <string>

#include <QPixmap>
#include <QRect>

class QWidget;

namespace corvane {

// The dialogs were designed in twips; the screen has 15 of them per pixel.
inline constexpr int kDialogTwipsPerPixel = 15;

inline int TwipsToPixels(int twips) { return twips / kDialogTwipsPerPixel; }

// A rectangle given in twips (left, top, width, height), in pixels.
QRect TwipRect(int left, int top, int width, int height);

struct DialogServices {
    // An error: exclamation icon, an OK button, titled "Corvane". Returns when dismissed.
    std::function<void(QWidget* parent, const std::string& text)> ShowError;
    // A notice: information icon, an OK button, titled "Corvane". Returns when dismissed.
    std::function<void(QWidget* parent, const std::string& text)> ShowInformation;
    // Opens the help at a context number; the main window supplies it. Unset: nothing happens.
    std::function<void(QWidget* parent, int topic)> ShowHelpTopic;
};

// The services in use; they start as the real message boxes and no help.
DialogServices& TheDialogServices();

// Puts a window in the middle of the screen it is on.
void CenterDialog(QWidget* window);

// The small arrow drawn beside each input and output in the module dialogs.
QPixmap ArrowPicture();

// Shows the hourglass pointer while it lives.
class BusyPointer {
  public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace corvane

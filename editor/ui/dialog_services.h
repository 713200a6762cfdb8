// The platform services the dialogs use (message boxes, help), replaceable so that tests can
// answer them, and the geometry helpers shared by the dialogs.
#pragma once

#include <QPixmap>
#include <QRect>
#include <functional>
#include <string>

#include "forms.h"

class QWidget;

namespace corvane {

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

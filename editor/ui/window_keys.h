// F1 in a dialog: the dialog's own Help button, so that help follows the window in use.
#pragma once

#include <QObject>

namespace corvane {

// Installed on the application. The main window has F1 on Help > Contents itself; any other
// window with a Help button ("cmdHelpButton" or "cmdHelp") gets F1 as a click on it.
class HelpKeyFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace corvane

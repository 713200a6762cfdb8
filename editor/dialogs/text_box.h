// A one-line text box that selects its text only when reached with Tab, and reports RETURN and
// the loss of the focus so that a value can be taken over without closing the dialog.
#pragma once

#include <QLineEdit>

namespace corvane {

class TextBox : public QLineEdit {
    Q_OBJECT

  public:
    explicit TextBox(QWidget* parent = nullptr);

    // While set, RETURN is swallowed (it would otherwise reach the dialog) and reported.
    void SetTakesReturn(bool takes) { takesReturn_ = takes; }
    // While set, every way of entering selects the whole text, not only Tab.
    void SetSelectsOnEntry(bool selects) { selectsOnEntry_ = selects; }

  signals:
    void ReturnTyped();
    // The focus moved to another control of the same window (not a window switch or a popup).
    void FocusLost();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool takesReturn_ = false;
    bool selectsOnEntry_ = false;
};

}  // namespace corvane

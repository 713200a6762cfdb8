// The small on-screen keyboard of the play bar: the notes the computer keyboard's two rows reach,
// lit while they sound, and played with the mouse as well.
#pragma once

#include <QWidget>
#include <bitset>

namespace corvane {

class PianoKeys : public QWidget {
    Q_OBJECT

  public:
    explicit PianoKeys(QWidget* parent = nullptr);

    // The note of the leftmost key (a C), as the rows' base note.
    void SetBaseNote(int note);
    int BaseNote() const { return base_; }
    // Lights or darkens a note, whoever plays it.
    void SetLit(int note, bool lit);
    // The note under a point of the widget, or -1.
    int NoteAt(QPoint point) const;
    QSize sizeHint() const override;

  signals:
    void NoteOn(int note);
    void NoteOff(int note);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QRectF KeyRect(int note) const;
    static bool IsBlack(int note);

    int base_ = 48;
    int mouseNote_ = -1;
    std::bitset<128> lit_;
};

}  // namespace corvane

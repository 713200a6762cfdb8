// The small on-screen keyboard of the play bar.
#include "editor/ui/piano_keys.h"

#include <QMouseEvent>
#include <QPainter>

#include "editor/model/key_rule.h"
#include "editor/model/play_keys.h"

namespace corvane {
namespace {

// Draws the keys and turns left-button presses and slides into NoteOn and NoteOff. KeyRect holds
// the geometry for both painting and hit testing, which go through the keys in opposite orders
// because black keys overlap white ones. Notes are absolute numbers and base_ only shifts the
// view. The mouse handlers light nothing themselves: a key looks lit once SetLit has been called
// for it.
constexpr int kWhiteWidth = 11;
constexpr int kHeight = 30;
// White keys from the base C over the rows' span: C ... G two octaves up.
int WhiteKeysBefore(int semitones) {
    // Indexed by semitones above a C, which must not be negative. For 14, a D in the second
    // octave: 14 / 12 * 7 + 1 = 8 white keys.
    static constexpr int kWhiteInOctave[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    return semitones / 12 * 7 + kWhiteInOctave[semitones % 12];
}

}  // namespace

PianoKeys::PianoKeys(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picPianoKeys"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("On-screen keyboard"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PianoKeys::sizeHint() const {
    return {WhiteKeysBefore(kPlayKeySpan - 1) * kWhiteWidth + kWhiteWidth + 1, kHeight};
}

bool PianoKeys::IsBlack(int note) {
    const int n = note % 12;
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

void PianoKeys::SetBaseNote(int note) {
    base_ = note;
    setToolTip(QStringLiteral("%1 to %2: Z and Q rows of the computer keyboard, Page Down and "
                              "Page Up for an octave down and up")
                   .arg(QString::fromStdString(KeyName(base_)),
                        QString::fromStdString(KeyName(base_ + kPlayKeySpan - 1))));
    update();
}

void PianoKeys::SetLit(int note, bool lit) {
    // The bitset's operator[] checks no bounds, so notes outside 0 to 127 stop here.
    if (note < 0 || note > 127 || lit_[note] == lit) return;
    lit_[note] = lit;
    update();
}

// Position follows the distance from base_, colour the note number itself; they agree only while
// base_ is a C.
QRectF PianoKeys::KeyRect(int note) const {
    const int semitones = note - base_;
    const qreal x = WhiteKeysBefore(semitones) * kWhiteWidth;
    if (!IsBlack(note)) return {x, 0, qreal(kWhiteWidth), qreal(kHeight - 1)};
    return {x - kWhiteWidth * 0.3, 0, kWhiteWidth * 0.6, kHeight * 0.6};
}

// With base 48, (12, 5) gives the black 49, which spans x 7.7 to 14.3; (12, 25) is below it and
// gives the white 50.
int PianoKeys::NoteAt(QPoint point) const {
    // Black keys lie on top of the white ones.
    for (int pass = 0; pass < 2; ++pass)
        for (int note = base_; note < base_ + kPlayKeySpan && note <= 127; ++note)
            if (IsBlack(note) == (pass == 0) && KeyRect(note).contains(point)) return note;
    return -1;
}

void PianoKeys::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor lit = palette().color(QPalette::Highlight);
    for (int pass = 0; pass < 2; ++pass)
        for (int note = base_; note < base_ + kPlayKeySpan && note <= 127; ++note) {
            if (IsBlack(note) != (pass == 1)) continue;
            painter.setPen(Qt::black);
            painter.setBrush(lit_[note] ? lit : IsBlack(note) ? Qt::black : Qt::white);
            painter.drawRect(KeyRect(note));
        }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        // Otherwise the frame would be filled with the last key's brush, hiding the keys.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PianoKeys::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    mouseNote_ = NoteAt(event->position().toPoint());
    if (mouseNote_ >= 0) emit NoteOn(mouseNote_);
}

void PianoKeys::mouseMoveEvent(QMouseEvent* event) {
    if (mouseNote_ < 0 && !(event->buttons() & Qt::LeftButton)) return;
    // Off the keys this is -1: the held note ends, and sliding back on starts one again.
    const int note = NoteAt(event->position().toPoint());
    if (note == mouseNote_) return;
    // Sliding over the keys plays each in turn.
    if (mouseNote_ >= 0) emit NoteOff(mouseNote_);
    mouseNote_ = note;
    if (mouseNote_ >= 0) emit NoteOn(mouseNote_);
}

void PianoKeys::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || mouseNote_ < 0) return;
    emit NoteOff(mouseNote_);
    mouseNote_ = -1;
}

}  // namespace corvane

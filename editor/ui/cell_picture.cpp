// What a cell's icon shows beyond its module's picture.
#include "editor/ui/cell_picture.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/model/editor_state.h"
#include "editor/model/patch_edits.h"

namespace corvane {
namespace {

// The area of a module picture that its drawing of the module fills (the pictures are 32 x 32
// with a 1-pixel frame and rounded corners).
const QRectF kDetailBox(4, 6, 24, 18);
const QColor kOscillatorBackground(0x20, 0x30, 0x40);
const QColor kOscillatorLine(0x60, 0xe0, 0x80);
const QColor kEnvelopeBackground(0x40, 0x30, 0x20);
const QColor kEnvelopeLine(0xff, 0xc0, 0x60);
const QColor kPageColour(0xe8, 0xf0, 0xf0);
const QColor kFormatColour(0x20, 0x60, 0xc0);
// The signal range the shapes are drawn over.
constexpr double kFullScale = 12000.0;

// Takes doubles by value, so a call can mix integer bounds such as -1 and 1 with a double, which
// std::clamp would reject.
double Clamp(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

}  // namespace

// DecideDrop settles what kind of drop it is; a Connect is then checked against ConnectionChoices,
// so the user sees before letting go whether the dialog will have anything to offer.
DropHint DropHintFor(const Patch& cells, int source, int target) {
    switch (DecideDrop(cells, source, target).Action) {
        case DropAction::Move:
            return DropHint::Move;
        case DropAction::Connect:
            return ConnectionChoices(cells, source, target).Possible() ? DropHint::Connect
                                                                       : DropHint::NoChoice;
        case DropAction::Refuse:
            break;
    }
    return DropHint::Refused;
}

// NoChoice and Refused share red because neither can lead to a connection. None gives a
// transparent colour.
QColor DropHintColour(DropHint hint) {
    switch (hint) {
        case DropHint::Move:
            return QColor(0, 160, 0);
        case DropHint::Connect:
            return QColor(0, 0, 255);
        case DropHint::NoChoice:
        case DropHint::Refused:
            return QColor(200, 0, 0);
        case DropHint::None:
            break;
    }
    return Qt::transparent;
}

// Two periods are sampled in 48 steps, 24 to a period. Until the last loop the points hold x in
// box coordinates but y as a signal value from -1 to +1, because the edge test compares y with the
// next value.
QPolygonF WaveformShape(const CellRecord& oscillator, const QRectF& box) {
    constexpr int kSteps = 48;
    constexpr double kPeriods = 2.0;
    const int waveform = oscillator.Params[kOscWaveform];
    // A level of 6000 gives a half-and-half pulse. Phases advance by 1/24, about 0.042, so the
    // limits keep both halves visible: at 0.05 the phases 0 and 1/24 are still high, and at 0.95
    // the phase 23/24 is still low.
    const double width = Clamp(oscillator.InputLevel[4] / kFullScale, 0.05, 0.95);
    QPolygonF line;
    for (int n = 0; n <= kSteps; ++n) {
        const double t = kPeriods * n / kSteps;
        const double phase = t - std::floor(t);
        double value = 0;  // -1 ... +1
        switch (waveform) {
            case 1:
                value = std::sin(2 * std::numbers::pi * phase);
                break;
            case 2:
                value = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
                break;
            case 3:
                value = phase < width ? 1 : -1;
                break;
            default:
                value = 2 * phase - 1;
                break;
        }
        // The steep edges are drawn upright, not as a slant between two samples.
        if (n > 0 && waveform != 1 && waveform != 2 && std::abs(value - line.back().y()) > 1)
            line.append(QPointF(box.left() + box.width() * n / kSteps, line.back().y()));
        // For a ramp at n = 24 the value falls from about 0.92 to -1. The extra point above
        // repeats 0.92 at the new x, and this one then drops straight down.
        line.append(QPointF(box.left() + box.width() * n / kSteps, value));
    }
    // Turns signal values into box coordinates, with y growing downwards. In a box from 6 to 24,
    // +1 lands on 6, 0 on 15 and -1 on 24.
    for (QPointF& point : line) point.setY(box.center().y() - point.y() * box.height() / 2);
    return line;
}

// The line has one point for the start level and one for the end of each step. The step count is
// clamped first, so a bad setting can neither empty the shape nor read past the step parameters.
QPolygonF EnvelopeShape(const CellRecord& envelope, const QRectF& box) {
    const int steps = std::clamp<int>(envelope.Params[kEnvStepCount], 1, kEnvMaxSteps);
    // Negative times count as 0 here and in the drawing loop alike; the two must agree for the
    // last point to land on the box's right edge.
    double total = 0;
    for (int j = 1; j <= steps; ++j)
        total += std::max<int>(envelope.Params[kEnvFirstTime + j - 1], 0);
    auto y = [&](int level) {
        return box.center().y() - Clamp(level / kFullScale, -1, 1) * box.height() / 2;
    };
    QPolygonF line;
    line.append(QPointF(box.left(), y(envelope.Params[kEnvStartLevel])));
    double elapsed = 0;
    for (int j = 1; j <= steps; ++j) {
        elapsed += std::max<int>(envelope.Params[kEnvFirstTime + j - 1], 0);
        // Times 100 and 300 in a box 24 wide put the points 6 and 24 from the left. When all times
        // are 0 the steps are spaced evenly, which also avoids dividing by zero.
        const double x = total > 0 ? box.left() + box.width() * elapsed / total
                                   : box.left() + box.width() * j / steps;
        line.append(QPointF(x, y(envelope.Params[kEnvStartLevel + j])));
    }
    return line;
}

// Format 1 is RAW; any other value reads as WAV.
QString FormatTag(const CellRecord& cell) {
    if (cell.TypeCode != kFileDump) return QString();
    return cell.Params[kFileDumpFormat] == 1 ? QStringLiteral("RAW") : QStringLiteral("WAV");
}

// Coordinates are those of the 32 x 32 picture. The backgrounds reach a little beyond kDetailBox,
// so they cover the picture's own drawing and leave room for the pen's thickness at full level.
// Saving and restoring keeps the pen, font and antialiasing from leaking into the caller's
// painting.
void PaintModuleDetails(QPainter& painter, const CellRecord& cell) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (cell.TypeCode) {
        case kOscillator:
            painter.fillRect(kDetailBox.adjusted(-1, -2, 1, 2), kOscillatorBackground);
            painter.setPen(QPen(kOscillatorLine, 1.5));
            painter.drawPolyline(WaveformShape(cell, kDetailBox));
            break;
        case kEnvelopeGenerator:
            painter.fillRect(kDetailBox.adjusted(-1, -2, 1, 2), kEnvelopeBackground);
            painter.setPen(QPen(kEnvelopeLine, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(EnvelopeShape(cell, kDetailBox));
            break;
        case kFileDump: {
            const QRectF tag(10, 21, 13, 6);
            painter.fillRect(tag, kPageColour);
            QFont font = painter.font();
            // A size in pixels keeps the lettering in proportion to the 6-pixel tag whatever the
            // screen's resolution.
            font.setPixelSize(6);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(kFormatColour);
            painter.drawText(tag, Qt::AlignCenter, FormatTag(cell));
            break;
        }
        default:
            break;
    }
    painter.restore();
}

// Works on a converted copy, so the shared module picture stays unchanged. The format keeps
// transparency and is one QPainter can draw on, unlike indexed images.
QImage CellPicture(const QPixmap& modulePicture, const CellRecord& cell) {
    QImage image = modulePicture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    PaintModuleDetails(painter, cell);
    return image;
}

void PaintInputTags(QPainter& painter, const CellRecord& cell) {
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(6);
    painter.setFont(font);
    const int inputs = CatalogueEntry(cell.TypeCode).InputCount;
    for (int i = 1; i <= inputs; ++i) {
        if (!cell.IsConnected(i)) continue;
        // Input i's connection point lies 4 + 6 (i - 1) below the icon's top.
        const QRect tag(0, 4 + 6 * (i - 1) - 3, 5, 6);
        // Each tag is 6 high and centred on its connection point, so neighbours touch without
        // overlapping: input 1 covers rows 1 to 6, input 2 rows 7 to 12.
        painter.fillRect(tag, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(tag, Qt::AlignCenter, QString::number(i));
    }
    painter.restore();
}

void PaintKeyMark(QPainter& painter, const QSize& size, const CellKeyRule& rule) {
    if (!rule.Follows) return;
    painter.save();
    // Two white keys and the black one between them, 9 pixels wide, clear of the output points.
    const QRect white(size.width() - 11, size.height() - 10, 8, 8);
    const QColor outline = rule.Unable() ? QColor(200, 0, 0) : QColor(Qt::black);
    painter.fillRect(white, Qt::white);
    painter.setPen(outline);
    painter.drawRect(white);
    // On a 32-pixel icon the outline spans columns 21 to 29. QRect's integer centre is 24, so the
    // 1 added puts the dividing line on the middle column, 25, where the black key is centred as
    // well.
    painter.drawLine(white.center().x() + 1, white.center().y(), white.center().x() + 1,
                     white.bottom());
    painter.fillRect(QRect(white.left() + 3, white.top(), 3, 5), outline);
    painter.restore();
}

void PaintFocusMark(QPainter& painter, const QSize& size) {
    painter.save();
    painter.setPen(QPen(QColor(255, 140, 0), 2));
    // The 2-pixel pen straddles the rectangle's line, so the inset of 1 keeps the whole mark
    // inside the icon.
    painter.drawRect(QRect(QPoint(1, 1), size - QSize(2, 2)));
    painter.restore();
}

void PaintCarryMark(QPainter& painter, const QSize& size) {
    painter.save();
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    painter.restore();
}

void PaintDropHint(QPainter& painter, const QSize& size, DropHint hint) {
    if (hint == DropHint::None) return;
    painter.save();
    const QColor colour = DropHintColour(hint);
    painter.setPen(QPen(colour, 3));
    // A 3-pixel pen reaches one pixel to either side of its line. On a 32-pixel icon the line runs
    // from 1 to 30, so the frame fills pixels 0 to 31 exactly.
    const QRect frame(QPoint(1, 1), size - QSize(3, 3));
    painter.drawRect(frame);
    // The cross tells these hints from the others by shape as well as by colour.
    if (hint == DropHint::NoChoice || hint == DropHint::Refused) {
        painter.drawLine(frame.topLeft(), frame.bottomRight());
        painter.drawLine(frame.topRight(), frame.bottomLeft());
    }
    painter.restore();
}

}  // namespace corvane

// The preview bar's level meter.
#include "editor/preview_ui/level_meter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

// Shows a peak as a bar on a decibel scale running from this floor to full scale at 0. SetPeak
// clamps and stores the value, and paintEvent turns it into width and colour. Decibels has no
// answer for zero, so both of its callers handle silence first.
constexpr double kFloorDb = -60;

double Decibels(int peak) {
    // Half of full scale, 16384, gives about -6.0; 32768 gives 0.
    return 20 * std::log10(peak / 32768.0);
}

}  // namespace

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picPreviewLevel"));
    setAccessibleName(QStringLiteral("Peak level"));
    setToolTip(QStringLiteral("The peak of the sound being heard"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The peak is 0 already, so this call just sets the accessible text to "silent"; SetPeak must
    // therefore update the text before it compares peaks.
    SetPeak(0);
}

QString LevelMeter::PeakText(int peak) {
    if (peak <= 0) return QStringLiteral("silent");
    return QStringLiteral("%1 dBFS").arg(Decibels(peak), 0, 'f', 1);
}

void LevelMeter::SetPeak(int peak) {
    peak = std::clamp(peak, 0, 32768);
    const QString text = PeakText(peak);
    if (accessibleDescription() != text) setAccessibleDescription(text);
    if (peak == peak_) return;
    peak_ = peak;
    update();
}

QSize LevelMeter::sizeHint() const {
    return {fontMetrics().height() * 4, fontMetrics().height() - 2};
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), palette().base());
    if (peak_ > 0) {
        // -30 dB fills half: (-30 + 60) / 60 = 0.5. Quieter than the floor leaves the bar empty.
        const double fraction = std::clamp((Decibels(peak_) - kFloorDb) / -kFloorDb, 0.0, 1.0);
        // 32767 is the highest positive sample, so both ends of the 16-bit range show red.
        const QColor colour = peak_ >= 32767         ? QColor(200, 0, 0)
                              : Decibels(peak_) > -6 ? QColor(220, 160, 0)
                                                     : QColor(0, 150, 0);
        painter.fillRect(QRectF(1, 1, fraction * (width() - 2), height() - 2), colour);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
}

}  // namespace corvane

// A File dump's waveform, drawn from min/max columns.
#include "editor/preview_ui/waveform_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "editor/model/length.h"

namespace corvane {
namespace {

// Zoomed in this far, a column is wider than a sample: eight columns a sample at most.
constexpr double kMinSamplesPerColumn = 1.0 / 8;

}  // namespace

// Strong focus lets the view take the keys handled in keyPressEvent, by click or by Tab. The
// opaque attribute stops Qt from clearing the background, so paintEvent has to fill the whole
// widget.
WaveformView::WaveformView(QWidget* parent) : QWidget(parent), emptyText_(NoPreviewText()) {
    setObjectName(QStringLiteral("picWaveform"));
    setAccessibleName(QStringLiteral("Waveform"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 80);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// samples is a bare pointer, so owner must keep what it points to alive for as long as it is
// shown. At most one of samples_ and outline_ is set at a time.
void WaveformView::SetSamples(std::shared_ptr<const void> owner,
                              const std::vector<std::int16_t>* samples) {
    owner_ = std::move(owner);
    samples_ = samples;
    outline_ = nullptr;
    // No real width is −1, so Columns() reduces again; new samples of the same length would
    // otherwise match the old stretch and keep the old picture.
    columnsWidth_ = -1;
    first_ = 0;
    // Length() reads samples_ and outline_, so both must be set by now.
    count_ = Length();
    emit StretchChanged();
    update();
}

// The same steps as SetSamples, for a file known by its outline alone; PlayheadX then answers −1.
void WaveformView::SetOutline(std::shared_ptr<const void> owner, const WaveOutline* outline) {
    owner_ = std::move(owner);
    samples_ = nullptr;
    outline_ = outline;
    columnsWidth_ = -1;
    first_ = 0;
    count_ = Length();
    emit StretchChanged();
    update();
}

// The outline is used when the samples themselves are absent but it counts some. The pointers
// reach into summary, which is therefore passed along as their owner.
void WaveformView::ShowSampleFile(std::shared_ptr<const SampleFileSummary> summary) {
    if (!summary) {
        SetSamples(nullptr, nullptr);
    } else if (summary->Samples.empty() && summary->Outline.SampleCount > 0) {
        SetOutline(summary, &summary->Outline);
    } else {
        SetSamples(summary, &summary->Samples);
    }
}

QString WaveformView::NoPreviewText() {
    return QStringLiteral("No preview yet: press Preview (Space on the grid).");
}

void WaveformView::SetEmptyText(const QString& text) {
    emptyText_ = text;
    update();
}

std::int64_t WaveformView::Length() const {
    return samples_ ? std::int64_t(samples_->size()) : outline_ ? outline_->SampleCount : 0;
}

// Zooming, scrolling and ShowAll all end here, where the stretch is cut to fit the data.
void WaveformView::SetStretch(std::int64_t first, std::int64_t count) {
    if (!HasSamples()) return;
    const std::int64_t size = Length();
    // The shortest stretch allowed. A width of 800 needs 100 samples at eight columns a sample; an
    // outline needs a whole block for each pixel of width, as it holds nothing finer.
    const auto fewest = std::max<std::int64_t>(
        outline_ ? outline_->SamplesPerBlock * std::max(width(), 1) : 1,
        std::int64_t(std::ceil(std::max(width(), 1) * kMinSamplesPerColumn)));
    // The lower bound is cut to size, or data shorter than fewest would turn the clamp's bounds
    // round. The count is settled first because the start depends on it: of 1000 samples, a
    // stretch of 200 from 900 starts at 800.
    count = std::clamp<std::int64_t>(count, std::min(fewest, size), size);
    first = std::clamp<std::int64_t>(first, 0, size - count);
    // No signal without a change, so a listener may set the same stretch again without going round
    // in a loop.
    if (first == first_ && count == count_) return;
    first_ = first;
    count_ = count;
    emit StretchChanged();
    update();
}

// Keeps the sample under x in its place; a factor above 1 zooms in. With 1000 samples from 0 over
// a width of 500, a factor of 2 at x 250 holds sample 500: the new stretch is 500 samples from
// 250. SetStretch may still move it at the ends.
void WaveformView::Zoom(double factor, int x) {
    if (!HasSamples() || factor <= 0) return;
    const double at = first_ + double(count_) * std::clamp(x, 0, width()) / std::max(width(), 1);
    const auto count = std::max<std::int64_t>(1, std::llround(count_ / factor));
    SetStretch(std::llround(at - (at - first_) * count / double(count_)), count);
}

void WaveformView::Scroll(std::int64_t samples) {
    SetStretch(first_ + samples, count_);
}

void WaveformView::ShowAll() {
    if (HasSamples()) SetStretch(0, Length());
}

void WaveformView::SetPlayhead(std::int64_t sample) {
    if (sample == playhead_) return;
    // Read before playhead_ changes, so that a move within one column causes no repaint.
    const int before = PlayheadX();
    playhead_ = sample;
    if (PlayheadX() != before) update();
}

// With first_ 100, count_ 1000 and a width of 500, sample 600 falls on column 250. The end of the
// stretch is excluded, so the column stays below the width.
int WaveformView::PlayheadX() const {
    if (!samples_ || count_ <= 0 || playhead_ < first_ || playhead_ >= first_ + count_) return -1;
    return int((playhead_ - first_) * width() / count_);
}

const std::vector<WaveColumn>& WaveformView::Columns() {
    // A column a pixel of the screen, not of the layout: at scale 2 twice as many, so that the
    // picture is as fine as the screen shows it.
    const int columnCount = int(std::lround(width() * devicePixelRatioF()));
    // The columns are kept until the stretch or the number of screen pixels changes, so a repaint
    // for the playhead does not go through the samples again. The reference returned shows the new
    // columns after the next change.
    if (columnsFirst_ != first_ || columnsCount_ != count_ || columnsWidth_ != columnCount) {
        columns_ = samples_   ? ReduceColumns(*samples_, first_, count_, columnCount)
                   : outline_ ? ReduceColumns(*outline_, first_, count_, columnCount)
                              : std::vector<WaveColumn>{};
        columnsFirst_ = first_;
        columnsCount_ = count_;
        columnsWidth_ = columnCount;
    }
    return columns_;
}

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 240));
    const int h = height();
    // At a height of 101 the middle is row 50, and the lines for 12000 and −12000 fall on rows 32
    // and 68.
    const double mid = (h - 1) / 2.0;
    // Full scale of 16 bits fills the height; the engine's ±12000 is marked.
    auto y = [&](int level) { return int(std::lround(mid - level * mid / 32768.0)); };
    painter.setPen(QColor(200, 200, 200));
    painter.drawLine(0, y(0), width(), y(0));
    painter.setPen(QPen(QColor(230, 180, 180), 1, Qt::DashLine));
    painter.drawLine(0, y(12000), width(), y(12000));
    painter.drawLine(0, y(-12000), width(), y(-12000));
    if (!HasSamples()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
        return;
    }
    const std::vector<WaveColumn>& columns = Columns();
    QPen trace(QColor(0, 90, 0));
    trace.setCosmetic(true);
    trace.setWidth(0);  // one pixel of the screen, one column
    painter.setPen(trace);
    const qreal step = columns.empty() ? 1.0 : qreal(width()) / qreal(columns.size());
    std::vector<QLineF> lines;
    lines.reserve(columns.size());
    // Each column reaches the one before it, so a steep edge is one line, not dashes.
    for (int x = 0; x < int(columns.size()); ++x) {
        int low = columns[x].Min, high = columns[x].Max;
        // After a column of 100 to 200, one of 500 to 600 starts from 200.
        if (x > 0) {
            low = std::min<int>(low, columns[x - 1].Max);
            high = std::max<int>(high, columns[x - 1].Min);
        }
        const qreal at = (x + 0.5) * step;
        lines.emplace_back(at, y(high), at, y(low));
    }
    painter.drawLines(lines.data(), int(lines.size()));
    if (const int x = PlayheadX(); x >= 0) {
        painter.setPen(QPen(QColor(220, 90, 0), 1));
        painter.drawLine(x, 0, x, h);
    }
    // A thumbnail has no room for its times (the text beside it gives the length); a larger
    // view draws them on a patch of the background, where the trace cannot hide them.
    if (height() < 3 * fontMetrics().height()) return;
    const QString times = QStringLiteral("%1 … %2 s")
                              .arg(SamplesToSeconds(first_), 0, 'f', 4)
                              .arg(SamplesToSeconds(first_ + count_), 0, 'f', 4);
    const QRect text(2, 2, painter.fontMetrics().horizontalAdvance(times) + 4,
                     painter.fontMetrics().height());
    painter.fillRect(text, QColor(255, 255, 240, 225));
    painter.setPen(Qt::black);
    painter.drawText(text, Qt::AlignCenter, times);
}

// Qt gives 120 for one notch of a common wheel, which zooms by 1.25; two notches give 1.5625, and
// a fine wheel's 60 about 1.118. Accepting the event keeps a surrounding scroll area from moving
// too.
void WaveformView::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) Zoom(std::pow(1.25, steps), int(event->position().x()));
    event->accept();
}

void WaveformView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Plus:
        // The plus sign often shares its key with the equals sign, so zooming in works without
        // Shift.
        case Qt::Key_Equal:
        case Qt::Key_Up:
            Zoom(2, width() / 2);
            break;
        case Qt::Key_Minus:
        case Qt::Key_Down:
            Zoom(0.5, width() / 2);
            break;
        case Qt::Key_Left:
            // An eighth of the visible stretch, but at least one sample: with 5 samples shown, 5 /
            // 8 is 0 and the view would not move.
            Scroll(-std::max<std::int64_t>(1, count_ / 8));
            break;
        case Qt::Key_Right:
            Scroll(std::max<std::int64_t>(1, count_ / 8));
            break;
        case Qt::Key_Home:
            ShowAll();
            break;
        default:
            // Keys not used here go to the base class, and the return skips accept() so that a
            // parent can still handle them.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

}  // namespace corvane

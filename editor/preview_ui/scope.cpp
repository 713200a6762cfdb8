// The scope window and its plot.
#include "editor/preview_ui/scope.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/model/catalogue.h"
#include "editor/model/length.h"
#include "editor/model/render_problems.h"
#include "editor/model/sample_file_name.h"
#include "editor/model/waveform_columns.h"
#include "editor/preview_ui/renders_to_window.h"

namespace corvane {
namespace {

// Plots the levels of up to four module outputs as lanes over one span of time. A change of patch,
// probe or span ends in Rerender, which starts a background render and keeps its number in
// pending_; Finished drops results with another number and hands the awaited one to the plot. The
// plot keeps the whole render and cuts the span out of it from first_ on, so painting, the
// playhead and the spoken summary read the same data. Probe p, lane p, name p and colour p belong
// together throughout.
const QColor kTraceColours[kScopeProbes] = {{0, 110, 0}, {0, 0, 200}, {180, 0, 0}, {140, 0, 140}};

}  // namespace

// The cell number counts along the rows from 0 and is shown as row and column from 1: cell
// kGridColumns + 1 reads [2, 2]. The probe must name a real cell, not −1; callers in this file
// check that first.
QString ScopeOutputName(const Patch& cells, CellProbe probe) {
    const CellRecord& cell = cells[probe.Cell];
    const ModuleTypeEntry& type = CatalogueEntry(cell.TypeCode);
    QString name = QStringLiteral("%1 [%2, %3]")
                       .arg(QString::fromStdString(type.DisplayName))
                       .arg(probe.Cell / kGridColumns + 1)
                       .arg(probe.Cell % kGridColumns + 1);
    if (!cell.Identifier.empty())
        name +=
            QStringLiteral(" (%1)").arg(QString::fromStdString(EscapedForMessage(cell.Identifier)));
    // Outputs count from 1 and index OutputNames directly.
    return name + QStringLiteral(": ") + QString::fromStdString(type.OutputNames[probe.Output]);
}

namespace {

// What a lane holds, in words, for its caption and for a screen reader.
struct LaneSummary {
    // True when no level in the span lies below 0; it picks the lane's scale and the wording.
    bool Control = false;
    int Low = 0;
    int High = 0;
    int Rises = 0;  // rises to full scale, the sync and trigger marks
};

// Needs at least one level, since the minimum and maximum are dereferenced unchecked; both callers
// turn an empty span away first.
LaneSummary Summarise(const std::vector<SignalLevel>& levels) {
    LaneSummary summary;
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    summary.Low = *low;
    summary.High = *high;
    summary.Control = *low >= 0;
    // A run at full scale counts once, at its first sample, and a span that opens at full scale
    // counts as a rise: full, full, 0, full gives 2.
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i] == FullScale && (i == 0 || levels[i - 1] != FullScale)) ++summary.Rises;
    return summary;
}

QString RisesText(int rises) {
    return rises == 1 ? QStringLiteral("1 rise to full scale")
                      : QStringLiteral("%1 rises to full scale").arg(rises);
}

// The scope is a window of its own beside the editor, and reads as one.
QAccessibleInterface* ScopeAccessibleFactory(const QString&, QObject* object) {
    if (auto* scope = qobject_cast<ScopeWindow*>(object))
        return new QAccessibleWidget(scope, QAccessible::Window);
    // A null answer lets Qt ask the other factories, so other widgets keep their usual interface.
    return nullptr;
}

}  // namespace

ScopePlot::ScopePlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picScope"));
    setMinimumSize(560, 360);
    // Qt no longer clears the background before painting, so paintEvent must fill the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Scope plot"));
    setAccessibleDescription(Summary());
}

// Shares ownership of the render, so its levels stay alive for later repaints. The description is
// built after the three fields are set because Summary reads them all. The playhead is kept as it
// was.
void ScopePlot::SetTraces(std::shared_ptr<const PreviewResult> result, std::int32_t first,
                          std::array<QString, kScopeProbes> names) {
    result_ = std::move(result);
    first_ = first;
    names_ = std::move(names);
    setAccessibleDescription(Summary());
    update();
}

// Copies the span out of the whole render, which starts at sample 0: 1000 levels with first_ 400
// give 600. The result is empty without a render, for a p out of range, or when the render ends at
// or before first_.
std::vector<SignalLevel> ScopePlot::Levels(int p) const {
    if (!result_ || p < 0 || p >= int(result_->ProbeLevels.size())) return {};
    const auto& all = result_->ProbeLevels[p];
    if (std::int64_t(all.size()) <= first_) return {};
    return {all.begin() + first_, all.end()};
}

void ScopePlot::SetPlayhead(std::int64_t sample) {
    if (sample == playhead_) return;
    // The old column has to be read before playhead_ changes; a move within one pixel column then
    // costs no repaint.
    const int before = PlayheadX();
    playhead_ = sample;
    if (PlayheadX() != before) update();
}

// The span's first sample falls on column 0 and its last on width() − 1: with 1001 samples and a
// width of 501, the sample 500 after first_ lands on column 250. The inner maximum avoids a
// division by zero for a span of one sample.
int ScopePlot::PlayheadX() const {
    if (!result_ || playhead_ < first_) return -1;
    // A render that ends before the span starts counts as 0 samples, so the next test answers −1.
    const std::int64_t count = std::max(0, result_->SampleCount - first_);
    if (playhead_ >= first_ + count) return -1;
    return int((playhead_ - first_) * (width() - 1) / std::max<std::int64_t>(count - 1, 1));
}

namespace {

constexpr int kAxisHeight = 18;  // the time labels' row
constexpr int kDivisions = 10;

// Maps a level to a row of a lane's trace: control signals never go below 0, so their lane
// spans 0 … 12000, audio ±12000.
struct LaneScale {
    // Rows of the widget: Top is where full scale is drawn, Bottom where the lane's lowest level
    // is.
    double Top, Bottom;
    bool Control;
    // Rows grow downwards, so a higher level is taken off Bottom. With Top 20 and Bottom 100, a
    // control level of 6000 gives 100 − 6000 · 80 / 12000 = 60, and an audio level of 0 gives 60
    // as well.
    int Y(int level) const {
        const double low = Control ? 0 : -FullScale;
        return int(std::lround(Bottom - (level - low) * (Bottom - Top) / (FullScale - low)));
    }
};

// Sync and trigger marks: every rise to full scale, a tick the trace's height, one a pixel
// column however many rises fall in it (overlapping ticks would beat).
void DrawRiseMarks(QPainter& painter, const std::vector<SignalLevel>& levels, QColor colour,
                   int width, int top, int bottom) {
    const auto n = std::int64_t(levels.size());
    std::vector<bool> marked(std::size_t(std::max(width, 1)), false);
    // Rises are gathered by column before anything is drawn. With 1001 samples over a width of
    // 101, rises at samples 500 and 509 both give column 50 and make one tick. The last sample
    // maps to the last column, so the index stays within marked.
    for (std::int64_t i = 0; i < n; ++i)
        if (levels[i] == FullScale && (i == 0 || levels[i - 1] != FullScale))
            marked[std::size_t(i * (width - 1) / std::max<std::int64_t>(n - 1, 1))] = true;
    // Translucent, so that the marks stay behind the trace that is drawn over them.
    colour.setAlpha(70);
    painter.setPen(QPen(colour, 1));
    for (int x = 0; x < int(marked.size()); ++x)
        if (marked[std::size_t(x)]) painter.drawLine(x, top, x, bottom);
}

// The trace; columns counts the screen's pixels across (twice the layout's at scale 2).
void DrawTrace(QPainter& painter, const LaneScale& scale, const std::vector<SignalLevel>& levels,
               QColor colour, int width, int columnCount) {
    painter.setPen(QPen(colour, 1));
    // ReduceColumns is given 16-bit samples; levels of ±12000 fit them.
    const std::vector<std::int16_t> samples(levels.begin(), levels.end());
    const auto n = std::int64_t(samples.size());
    if (n <= width) {
        // Fewer samples than pixels: a step a sample, so envelope steps and sync pulses keep
        // their edges.
        QPolygon steps;
        // A step ends on the x where the next begins, so the polyline joins them with an upright
        // edge: with 4 samples over 100 pixels, sample 1 runs from 25 to 50 and sample 2 from 50
        // to 75.
        for (std::int64_t i = 0; i < n; ++i) {
            const int x0 = int(i * width / n), x1 = int((i + 1) * width / n);
            steps << QPoint(x0, scale.Y(samples[i])) << QPoint(x1, scale.Y(samples[i]));
        }
        painter.drawPolyline(steps);
        return;
    }
    // More samples than pixels: each column spans its samples' minimum and maximum, so no
    // sample is skipped and no beat of the sampling shows; a column reaches the one before it,
    // so a steep edge is one line, not dashes.
    const std::vector<WaveColumn> columns = ReduceColumns(samples, 0, n, columnCount);
    // The width of a column in layout units: 1120 columns over a width of 560 make it 0.5.
    const qreal step = qreal(width) / qreal(std::max<std::size_t>(columns.size(), 1));
    QPen trace(colour);
    // A cosmetic pen of width 0 draws one screen pixel at whatever scale; a pen one layout unit
    // wide would cover two columns at scale 2.
    trace.setCosmetic(true);
    trace.setWidth(0);
    painter.setPen(trace);
    for (int x = 0; x < int(columns.size()); ++x) {
        int low = columns[x].Min, high = columns[x].Max;
        // After a column of 100 to 200, one of 500 to 600 is drawn from 200 to 600. The
        // neighbour's own minimum and maximum are used, not its lengthened line, so the
        // lengthening does not pile up from column to column.
        if (x > 0) {
            low = std::min<int>(low, columns[x - 1].Max);
            high = std::max<int>(high, columns[x - 1].Min);
        }
        // The middle of the column, so the line falls inside its screen pixel and not on the
        // border of two.
        const qreal at = (x + 0.5) * step;
        painter.drawLine(QLineF(at, scale.Y(high), at, scale.Y(low)));
    }
}

}  // namespace

// Order matters here: the fill covers the old picture, the grid lies under the lanes, and the
// playhead goes on last so that no trace hides it.
void ScopePlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    DrawTimeGrid(painter);
    // Whole pixels per lane: a height of 360 gives (360 − 18) / 4 = 85, and the two rows left over
    // stay blank above the time labels.
    const int laneHeight = (height() - kAxisHeight) / kScopeProbes;
    for (int p = 0; p < kScopeProbes; ++p)
        DrawLane(painter, p, QRect(0, p * laneHeight, width(), laneHeight));
    if (const int x = PlayheadX(); x >= 0) {
        painter.setPen(QPen(QColor(220, 90, 0), 1));
        painter.drawLine(x, 0, x, height() - kAxisHeight);
    }
}

void ScopePlot::DrawTimeGrid(QPainter& painter) const {
    std::int32_t count = 0;
    // Stays 0 before the first render, and then the labels all show the span's start.
    if (result_) count = std::max(0, result_->SampleCount - first_);
    // Shared by the lanes: ten divisions of the span, labelled every division, or every second
    // or fifth where the labels would run into each other.
    const int labelWidth = painter.fontMetrics().horizontalAdvance(QStringLiteral("00000.0 ms"));
    const int division = std::max(1, (width() - 1) / kDivisions);
    // With a width of 561 a division is 56 pixels; a label of 60 needs 68, more than one division
    // but less than two, so every second one is labelled. 1, 2 and 5 all divide kDivisions, so
    // both ends of the span get their label.
    const int labelEvery = labelWidth + 8 <= division ? 1 : labelWidth + 8 <= 2 * division ? 2 : 5;
    const QColor gridColour(225, 225, 225);
    for (int d = 0; d <= kDivisions; ++d) {
        const int x = d * (width() - 1) / kDivisions;
        painter.setPen(gridColour);
        painter.drawLine(x, 0, x, height() - kAxisHeight);
        if (d % labelEvery != 0) continue;
        painter.setPen(Qt::darkGray);
        // Worked out in floating point from the sample count, so rounding to a pixel column does
        // not shift the time shown.
        const double ms = SamplesToMilliseconds(first_ + double(count) * d / kDivisions);
        const Qt::Alignment align = d == 0            ? Qt::AlignLeft
                                    : d == kDivisions ? Qt::AlignRight
                                                      : Qt::AlignHCenter;
        QRect label(x - labelWidth / 2 - 4, height() - kAxisHeight, labelWidth + 8, kAxisHeight);
        // Centred on its line, the first or last label would stick out of the widget by half, so
        // these two are moved inside.
        if (d == 0) label.moveLeft(0);
        if (d == kDivisions) label.moveRight(width() - 1);
        painter.drawText(label, align | Qt::AlignVCenter,
                         QStringLiteral("%1 ms").arg(ms, 0, 'f', 1));
    }
}

void ScopePlot::DrawLane(QPainter& painter, int p, const QRect& lane) const {
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(lane.bottomLeft(), lane.bottomRight());
    // The caption has a row of its own above the trace, so no trace runs through it.
    const int captionHeight = painter.fontMetrics().height() + 2;
    const QRect captionRow(6, lane.top() + 1, width() - 12, captionHeight);
    const std::vector<SignalLevel> levels = Levels(p);
    // A probe with a name but no levels keeps its name here, for instance when the render ended
    // before the span. Summarise below relies on this early return.
    if (levels.empty()) {
        painter.setPen(Qt::gray);
        painter.drawText(captionRow, Qt::AlignLeft | Qt::AlignVCenter,
                         names_[p].isEmpty() ? QStringLiteral("(no probe)") : names_[p]);
        return;
    }
    const LaneSummary summary = Summarise(levels);
    const int traceTop = lane.top() + captionHeight + 1;
    // The margins keep the full-scale and lowest lines clear of the caption and of the lane's
    // border.
    const LaneScale scale{traceTop + 3.0, lane.bottom() - 4.0, summary.Control};
    painter.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
    // The zero line lies in the middle of an audio lane but at the foot of a control lane.
    painter.drawLine(0, scale.Y(0), width(), scale.Y(0));
    painter.drawLine(0, scale.Y(FullScale), width(), scale.Y(FullScale));
    if (!scale.Control) painter.drawLine(0, scale.Y(-FullScale), width(), scale.Y(-FullScale));
    const QColor colour = kTraceColours[p];
    // The marks come before the trace so that the trace stays on top.
    DrawRiseMarks(painter, levels, colour, width(), traceTop, lane.bottom());
    DrawTrace(painter, scale, levels, colour, width(),
              int(std::lround(width() * devicePixelRatioF())));
    // The marks and the trace leave their own pens set, so the caption needs its pen set again.
    painter.setPen(colour.darker());
    QString caption = names_[p] + (scale.Control ? QStringLiteral("  (0 … 12000)")
                                                 : QStringLiteral("  (±12000)"));
    if (summary.Rises > 0) caption += QStringLiteral("  ") + RisesText(summary.Rises);
    painter.drawText(captionRow, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(caption, Qt::ElideRight, captionRow.width()));
}

QString ScopePlot::Summary() const {
    std::int32_t count = result_ ? std::max(0, result_->SampleCount - first_) : 0;
    QStringList lines;
    lines << QStringLiteral("%1 ms from %2 ms.")
                 .arg(SamplesToMilliseconds(count), 0, 'f', 1)
                 .arg(SamplesToMilliseconds(first_), 0, 'f', 1);
    for (int p = 0; p < kScopeProbes; ++p) {
        const std::vector<SignalLevel> levels = Levels(p);
        if (names_[p].isEmpty()) continue;
        if (levels.empty()) {
            lines << names_[p] + QStringLiteral(": nothing rendered.");
            continue;
        }
        const LaneSummary summary = Summarise(levels);
        QString line = QStringLiteral("%1: %2 signal from %3 to %4")
                           .arg(names_[p], summary.Control ? QStringLiteral("control")
                                                           : QStringLiteral("audio"))
                           .arg(summary.Low)
                           .arg(summary.High);
        if (summary.Rises > 0) line += QStringLiteral(", ") + RisesText(summary.Rises);
        lines << line + QLatin1Char('.');
    }
    // Only the span's line is there, so no probe had a name.
    if (lines.size() == 1) lines << QStringLiteral("No probe chosen.");
    return lines.join(QLatin1Char(' '));
}

ScopeWindow::ScopeWindow(std::string sampleFileDirectory, QWidget* parent)
    : QWidget(parent, Qt::Window), sampleFileDirectory_(std::move(sampleFileDirectory)) {
    setObjectName(QStringLiteral("frmScope"));
    // A static local, so the factory is installed once however many scope windows are made.
    static const bool accessible = (QAccessible::installFactory(ScopeAccessibleFactory), true);
    (void)accessible;
    setWindowTitle(QStringLiteral("Scope"));
    // {−1, 1} is the one form of an empty probe; it matches the data of the lists' "(none)" entry.
    for (CellProbe& probe : probes_) probe = {-1, 1};
    cells_ = EmptyPatch();

    auto* controls = new QFormLayout;
    for (int p = 0; p < kScopeProbes; ++p) {
        probeLists_[p] = new QComboBox(this);
        probeLists_[p]->setObjectName(QStringLiteral("cboScopeProbe%1").arg(p + 1));
        probeLists_[p]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The signal also comes when FillProbeLists clears and refills the list, and filling_
        // tells that from a choice by the user. The entry's point carries the cell in x and the
        // output in y.
        connect(probeLists_[p], &QComboBox::currentIndexChanged, this, [this, p] {
            if (filling_) return;
            const QPoint data = probeLists_[p]->currentData().toPoint();
            probes_[p] = {data.x(), data.y()};
            Rerender();
        });
        // Read by its current entry, described by which probe it is.
        probeLists_[p]->setAccessibleDescription(QStringLiteral("Probe %1").arg(p + 1));
        controls->addRow(QStringLiteral("Probe &%1").arg(p + 1), probeLists_[p]);
    }
    auto* span = new QHBoxLayout;
    spanStart_ = new QSpinBox(this);
    spanStart_->setObjectName(QStringLiteral("txtScopeStart"));
    spanStart_->setRange(0, kScopeEndMilliseconds - 1);
    spanStart_->setSuffix(QStringLiteral(" ms"));
    spanLength_ = new QSpinBox(this);
    spanLength_->setObjectName(QStringLiteral("txtScopeLength"));
    spanLength_->setRange(1, kScopeLongestMilliseconds);
    spanLength_->setValue(50);
    spanLength_->setSuffix(QStringLiteral(" ms"));
    auto* limit = new QLabel(
        QStringLiteral("(within the first %1 s)").arg(kScopeEndMilliseconds / 1000), this);
    limit->setObjectName(QStringLiteral("lblScopeLimit"));
    limit->setToolTip(
        QStringLiteral("Every render starts at the beginning and is held whole, so "
                       "the span ends within the first minute, as the preview does."));
    spanStart_->setAccessibleName(QStringLiteral("Span from"));
    spanStart_->setAccessibleDescription(QStringLiteral("Where the span starts, in milliseconds"));
    spanLength_->setAccessibleName(QStringLiteral("Span length"));
    spanLength_->setAccessibleDescription(QStringLiteral("How long the span is, in milliseconds"));
    auto* from = new QLabel(QStringLiteral("&from"), this);
    from->setBuddy(spanStart_);
    auto* length = new QLabel(QStringLiteral("f&or"), this);
    length->setBuddy(spanLength_);
    span->addWidget(from);
    span->addWidget(spanStart_);
    span->addWidget(length);
    span->addWidget(spanLength_);
    span->addWidget(limit);
    span->addStretch();
    controls->addRow(QStringLiteral("Span"), span);
    // Connected after the ranges and the first length are set, so that setting up the boxes does
    // not call Rerender while renderer_ is still null. LimitLength sends no signal of its own, so
    // a new start causes one render, not two.
    connect(spanStart_, &QSpinBox::valueChanged, this, [this] {
        LimitLength();
        Rerender();
    });
    connect(spanLength_, &QSpinBox::valueChanged, this, [this] { Rerender(); });

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblScopeStatus"));
    plot_ = new ScopePlot(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(plot_, 1);
    layout->addWidget(status_);

    renderer_ = RendererFor(this, &ScopeWindow::Finished);
    // Fills the lists without rendering; the first render waits for a patch, a probe or a span to
    // be set.
    FillProbeLists();
}

// The renderer's callback is bound to this window, so the renderer goes first, while the other
// members still exist.
ScopeWindow::~ScopeWindow() {
    renderer_.reset();
}

void ScopeWindow::SetPatch(const Patch& cells) {
    if (SamePatch(cells_, cells)) return;
    // Set before the probes are checked and the lists filled, as both read the new patch. A probe
    // belongs to its cell, not to the module: it stays when another type with enough outputs takes
    // the cell.
    cells_ = cells;
    // A probe whose module went keeps its place empty.
    for (CellProbe& probe : probes_)
        if (probe.Cell >= 0 &&
            (!cells_[probe.Cell].IsOccupied() ||
             probe.Output > CatalogueEntry(cells_[probe.Cell].TypeCode).OutputCount))
            probe = {-1, 1};
    FillProbeLists();
    Rerender();
}

// An output that is already shown is not added twice. With probes 0 and 2 taken the new one goes
// to 1; with all four taken it replaces the last.
void ScopeWindow::AddProbe(int cell, int output) {
    for (int p = 0; p < kScopeProbes; ++p)
        if (probes_[p] == CellProbe{cell, output}) return;
    int slot = kScopeProbes - 1;
    for (int p = 0; p < kScopeProbes; ++p)
        if (probes_[p].Cell < 0) {
            slot = p;
            break;
        }
    SetProbe(slot, {cell, output});
}

// A p out of range is ignored. Any negative cell is stored as {−1, 1}, so empty probes compare
// equal.
void ScopeWindow::SetProbe(int p, CellProbe probe) {
    if (p < 0 || p >= kScopeProbes) return;
    probes_[p] = probe.Cell < 0 ? CellProbe{-1, 1} : probe;
    FillProbeLists();
    Rerender();
}

void ScopeWindow::SetSpan(std::int32_t first, std::int32_t count) {
    // The boxes count milliseconds; the span is kept to whole ones.
    const QSignalBlocker a(spanStart_), b(spanLength_);
    // With both boxes blocked their handlers do not run, so LimitLength and Rerender are called
    // here by hand. The start comes first, because it sets how long the length may be; a longer
    // length is cut by its box.
    spanStart_->setValue(int(WholeMilliseconds(first)));
    LimitLength();
    spanLength_->setValue(std::max(1, int(WholeMilliseconds(count))));
    Rerender();
}

// With an end at 60000 ms, a start of 55000 leaves 5000. The start stops 1 ms before the end, so
// the maximum never falls below the box's minimum of 1. Lowering it can change the length
// silently, so callers render afterwards.
void ScopeWindow::LimitLength() {
    const QSignalBlocker blocker(spanLength_);
    spanLength_->setMaximum(
        std::min(kScopeLongestMilliseconds, kScopeEndMilliseconds - spanStart_->value()));
}

// Worked out from the boxes on each call, so it follows them even before the render has finished.
std::int32_t ScopeWindow::SpanEnd() const {
    const std::int32_t first = std::int32_t(MillisecondsToSamples(spanStart_->value()));
    const std::int32_t count =
        std::max<std::int32_t>(1, std::int32_t(MillisecondsToSamples(spanLength_->value())));
    return first + count;
}

// Unlike SetProbe this does not check p, which must be 0 to kScopeProbes − 1.
CellProbe ScopeWindow::Probe(int p) const {
    return probes_[p];
}

void ScopeWindow::FillProbeLists() {
    // Without this, clear() would run the lists' handlers, which would overwrite probes_ from an
    // entry that is gone and start a render for each change.
    filling_ = true;
    for (int p = 0; p < kScopeProbes; ++p) {
        QComboBox* list = probeLists_[p];
        list->clear();
        // The first entry added becomes the current one, so a probe that matches no output below
        // shows "(none)".
        list->addItem(QStringLiteral("(none)"), QPoint(-1, 1));
        for (int k = 0; k < kCellCount; ++k) {
            if (!cells_[k].IsOccupied()) continue;
            const int outputs = CatalogueEntry(cells_[k].TypeCode).OutputCount;
            for (int o = 1; o <= outputs; ++o) {
                list->addItem(ScopeOutputName(cells_, {k, o}), QPoint(k, o));
                if (probes_[p] == CellProbe{k, o}) list->setCurrentIndex(list->count() - 1);
            }
        }
    }
    filling_ = false;
}

void ScopeWindow::Rerender() {
    PreviewRequest request;
    request.Cells = cells_;
    // The engine starts from sample 0 every time: the span's end is the render's length.
    request.SampleCount = SpanEnd();
    request.SampleFileDirectory = sampleFileDirectory_;
    // Empty probes are sent too, because the plot reads ProbeLevels[p] as lane p.
    request.Probes.assign(probes_.begin(), probes_.end());
    // A newer number makes Finished ignore the renders before it. Results are queued to this
    // thread, so none can arrive before pending_ is set.
    pending_ = renderer_->Start(std::move(request));
    status_->setText(QStringLiteral("Rendering ..."));
}

void ScopeWindow::Finished(std::shared_ptr<const PreviewResult> result, std::uint64_t number) {
    // A result that a later edit has overtaken; the awaited one is still to come.
    if (number != pending_) return;
    pending_ = 0;
    std::array<QString, kScopeProbes> names;
    for (int p = 0; p < kScopeProbes; ++p)
        if (probes_[p].Cell >= 0 && result->Cells[probes_[p].Cell].IsOccupied())
            names[p] = ScopeOutputName(result->Cells, probes_[p]);
    // The boxes still hold the span this render was asked for, since changing them starts another
    // render with a new number.
    const std::int32_t first = std::int32_t(MillisecondsToSamples(spanStart_->value()));
    status_->setText(result->Ok ? QStringLiteral("%1 samples from sample %2.")
                                      .arg(result->SampleCount - first)
                                      .arg(first)
                                : QStringLiteral("Cannot render: ") +
                                      QString::fromStdString(result->Problem));
    // Moves result away, so whatever reads it must come before. A failed render is passed on as
    // well.
    plot_->SetTraces(std::move(result), first, names);
    ++redraws_;
    // Sent last, so that a listener finds the new traces and the raised count.
    emit Redrawn();
}

}  // namespace corvane

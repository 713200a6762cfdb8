// The scope: up to four module outputs plotted on one time axis over a chosen span, in the
// engine's levels, rendered again in the background after every edit of the patch.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "editor/model/length.h"
#include "editor/preview/background_render.h"
#include "editor/preview/preview_render.h"

class QComboBox;
class QLabel;
class QPainter;
class QSpinBox;

namespace corvane {

inline constexpr int kScopeProbes = 4;
// The engine renders from the first sample up to the span's end, holding all of it: the span
// ends within the first minute, as the preview does, and the window says so.
inline constexpr int kScopeEndMilliseconds = int(WholeMilliseconds(kMaxPreviewSamples));
inline constexpr int kScopeLongestMilliseconds = 10000;

// The lanes of the plot, one a probe, sharing the time axis.
// A probe's name in the lists and lanes: the module's type, its cell, its label if any, and the
// output ("Oscillator [1, 2]: Main output").
QString ScopeOutputName(const Patch& cells, CellProbe probe);

class ScopePlot : public QWidget {
    Q_OBJECT

  public:
    explicit ScopePlot(QWidget* parent = nullptr);
    void SetTraces(std::shared_ptr<const PreviewResult> result, std::int32_t first,
                   std::array<QString, kScopeProbes> names);
    // The levels shown for probe p over the span (empty for none).
    std::vector<SignalLevel> Levels(int p) const;
    // The plot in words, for a screen reader: the span, then each probe's kind of signal, its
    // range and its rises to full scale. Also the plot's accessible description.
    QString Summary() const;
    // The sample the preview is heard at, drawn where it falls in the span; −1 for none.
    void SetPlayhead(std::int64_t sample);
    std::int64_t Playhead() const { return playhead_; }
    // The playhead's column, or −1 when it lies outside the span.
    int PlayheadX() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The time grid and its labels along the foot.
    void DrawTimeGrid(QPainter& painter) const;
    // Probe p's lane: its scale lines, rise marks, trace and caption, or "(no probe)".
    void DrawLane(QPainter& painter, int p, const QRect& lane) const;

    std::shared_ptr<const PreviewResult> result_;
    std::int32_t first_ = 0;
    std::array<QString, kScopeProbes> names_;
    std::int64_t playhead_ = -1;
};

class ScopeWindow : public QWidget {
    Q_OBJECT

  public:
    explicit ScopeWindow(std::string sampleFileDirectory, QWidget* parent = nullptr);
    ~ScopeWindow() override;

    // The patch to show; renders the span again when it differs from the last one.
    void SetPatch(const Patch& cells);
    // Puts cell's output (1 main, 2 sync) on the first free probe, or the last one.
    void AddProbe(int cell, int output);
    void SetProbe(int p, CellProbe probe);  // Cell −1: none
    // The span: first sample and length in samples, cut to end within the first minute.
    void SetSpan(std::int32_t first, std::int32_t count);
    // The span's end, in samples: what the last render was asked to reach.
    std::int32_t SpanEnd() const;
    CellProbe Probe(int p) const;
    ScopePlot& Plot() { return *plot_; }
    // Redraws so far with a finished render.
    int Redraws() const { return redraws_; }

  signals:
    void Redrawn();

  private:
    void FillProbeLists();
    // The length box offers no more than the first minute leaves after the start.
    void LimitLength();
    void Rerender();
    void Finished(std::shared_ptr<const PreviewResult> result, std::uint64_t number);

    std::string sampleFileDirectory_;
    Patch cells_{};
    std::array<CellProbe, kScopeProbes> probes_;
    std::array<QComboBox*, kScopeProbes> probeLists_{};
    QSpinBox* spanStart_ = nullptr;
    QSpinBox* spanLength_ = nullptr;
    QLabel* status_ = nullptr;
    ScopePlot* plot_ = nullptr;
    std::uint64_t pending_ = 0;
    int redraws_ = 0;
    bool filling_ = false;
    std::unique_ptr<BackgroundRenderer> renderer_;
};

}  // namespace corvane

// A File dump's waveform: min/max per pixel column over the visible stretch, zoomed by the
// mouse wheel or the keys (+, −, arrows, Home) from the whole length down to single samples
// (or, for an outline, single blocks).
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/model/sample_file_reader.h"
#include "editor/model/waveform_columns.h"

namespace corvane {

class WaveformView : public QWidget {
    Q_OBJECT

  public:
    explicit WaveformView(QWidget* parent = nullptr);

    // Shows samples (nullptr: none) at the whole length; owner keeps them alive.
    void SetSamples(std::shared_ptr<const void> owner, const std::vector<std::int16_t>* samples);
    // Shows a signal kept as an outline (a read-back file too long to keep whole); zooming in
    // stops at a block a column.
    void SetOutline(std::shared_ptr<const void> owner, const WaveOutline* outline);
    // Shows a file read back, whole or as its outline; nullptr shows none.
    void ShowSampleFile(std::shared_ptr<const SampleFileSummary> summary);
    // What stands in the view while it has nothing to draw; the preview's hint by default.
    static QString NoPreviewText();
    void SetEmptyText(const QString& text);
    bool HasSamples() const { return samples_ != nullptr || outline_ != nullptr; }

    // The visible stretch, in samples.
    std::int64_t First() const { return first_; }
    std::int64_t Count() const { return count_; }
    // Zooms by factor (> 1 in) around the sample at column x.
    void Zoom(double factor, int x);
    void Scroll(std::int64_t samples);
    void ShowAll();

    // The sample being heard, drawn as a line where it falls in the stretch; −1 for none.
    void SetPlayhead(std::int64_t sample);
    std::int64_t Playhead() const { return playhead_; }
    // The playhead's column, or −1 when it lies outside the stretch.
    int PlayheadX() const;

    // The columns drawn, worked out once per stretch and width.
    const std::vector<WaveColumn>& Columns();

  signals:
    void StretchChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void SetStretch(std::int64_t first, std::int64_t count);
    std::int64_t Length() const;

    QString emptyText_;
    std::shared_ptr<const void> owner_;
    const std::vector<std::int16_t>* samples_ = nullptr;
    const WaveOutline* outline_ = nullptr;
    std::int64_t first_ = 0;
    std::int64_t count_ = 0;
    std::vector<WaveColumn> columns_;
    std::int64_t columnsFirst_ = -1, columnsCount_ = -1;
    int columnsWidth_ = -1;
    std::int64_t playhead_ = -1;
};

}  // namespace corvane

// The preview bar's level meter: the peak of the samples just heard, from −60 dBFS to full
// scale, red at the limit of 16 bits.
#pragma once

#include <QString>
#include <QWidget>

namespace corvane {

class LevelMeter : public QWidget {
    Q_OBJECT

  public:
    explicit LevelMeter(QWidget* parent = nullptr);

    // The largest magnitude of the samples heard (0 … 32768); 0 when nothing plays.
    void SetPeak(int peak);
    int Peak() const { return peak_; }
    // The peak as read out: "-6.0 dBFS", "silent".
    static QString PeakText(int peak);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int peak_ = 0;
};

}  // namespace corvane

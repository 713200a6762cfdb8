// The envelope generator's dialog: the step editor (levels, durations, step count) and the
// envelope's graph.
#pragma once

#include <QWidget>

#include "editor/dialogs/module_dialog.h"
#include "editor/model/envelope_steps.h"

class QComboBox;
class QSlider;

namespace corvane {

// The envelope drawn over the whole width of the area, level 0 on the middle line. Its points
// can be dragged: up and down for the step's level, sideways for its duration (not the starting
// level's, which has none).
class EnvelopeGraph : public QWidget {
    Q_OBJECT

  public:
    EnvelopeGraph(const EnvelopeSteps& steps, QWidget* parent);

    // Where step's point is drawn (0 ... StepCount).
    QPointF PointOf(int step) const;

  signals:
    // A point was taken hold of: step becomes the current one.
    void PointPressed(int step);
    // The point held moved: the level and duration it now stands for (the duration limited to
    // a step's, and unchanged for step 0, which has none).
    void PointDragged(int step, int level, int milliseconds);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    double XScale() const;
    double YScale() const;
    // The point within reach of position, or -1.
    int PointAt(const QPointF& position) const;

    const EnvelopeSteps& steps_;
    // The drag: the point held, where it was taken, what it stood for then. The time scale
    // of that moment is kept, because the graph is refitted to the total as the step grows.
    int held_ = -1;
    QPointF pressedAt_;
    int pressedLevel_ = 0;
    int pressedTime_ = 0;
    double pressedXScale_ = 0.0;
};

class frmEnvelope : public ModuleDialog {
    Q_OBJECT

  public:
    frmEnvelope(PlatformServices& services, const CellRecord& cell, QWidget* parent = nullptr);

    const EnvelopeSteps& Steps() const { return steps_; }

  private:
    void Store() override;
    void ShowStep();
    void ShowStepCount();
    // Takes over the typed duration; false (after the message) when it is not a number.
    bool ApplyTime();
    void SetTimeText(int milliseconds);
    // A point dragged on the graph goes through the step's sliders, as a keyboard change does.
    void DragPoint(int step, int level, int milliseconds);
    QString StepName() const;

    EnvelopeSteps steps_;  // while the dialog is open
    ValueRow* levelRow_;
    QSlider* hsbTimeSlider_;
    TextBox* txtTimeValue_;
    QLabel* lblStepNumber_;
    QLabel* lblNumberOfSteps_;
    QLabel* lblTotalLength_;
    EnvelopeGraph* picEnvGraph_;
    bool applyingTime_ = false;
};

}  // namespace corvane

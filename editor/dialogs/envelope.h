// The envelope generator's dialog: the step editor (levels, durations, step count) and the
// envelope's graph.
#pragma once

#include <QWidget>

#include "editor/dialogs/module_dialog.h"
#include "editor/model/envelope_steps.h"

class QComboBox;
class QSlider;

namespace corvane {

// The envelope drawn over the whole width of the area, level 0 on the middle line.
class EnvelopeGraph : public QWidget {
    Q_OBJECT

  public:
    EnvelopeGraph(const EnvelopeSteps& steps, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const EnvelopeSteps& steps_;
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

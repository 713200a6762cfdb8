// The envelope generator's dialog: the step editor and the envelope's graph.
#include "editor/dialogs/envelope.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "editor/dialogs/forms.h"
#include "editor/dialogs/text_box.h"
#include "editor/dialogs/value_row.h"
#include "editor/model/number_text.h"
#include "editor/model/units.h"
#include "editor/platform/platform_services.h"

namespace corvane {
namespace {

// The designed graph's margins and markers, in twips.
constexpr double kGraphRightMargin = 50.0 / kTwipsPerPixel;
constexpr double kMarkRadius = 60.0 / kTwipsPerPixel;
// The height of the area stands for 25000 levels, so that +-12000 stay inside it.
constexpr double kGraphLevelSpan = 25000.0;

// How near a point a press takes hold of it, in pixels.
constexpr double kPointReach = 6.0;
// The step's limits, as its sliders have them.
constexpr int kShortestStepMs = 1;
constexpr int kLongestStepMs = 12000;

// Durations are kept in whole milliseconds and shown in seconds, so 1500 is shown as 1.5.
QString SecondsText(int milliseconds) {
    return QString::fromStdString(DecimalText(milliseconds / 1000.0));
}

}  // namespace

// The graph keeps a reference and only reads the steps, so they must live as long as it is used.
// Drags go out as signals, and whoever changes the steps has to call update().
EnvelopeGraph::EnvelopeGraph(const EnvelopeSteps& steps, QWidget* parent)
    : QWidget(parent), steps_(steps) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

// Pixels per millisecond, with the whole envelope fitted to the width less the right margin. 480
// ms on 240 usable pixels gives 0.5. The scale changes with every duration, so it is worked out
// anew on each call.
double EnvelopeGraph::XScale() const {
    const int total = steps_.TotalTime();
    // Durations are at least 1 ms, but a damaged project could hold zeros.
    return total > 0 ? (width() - kGraphRightMargin) / total : 0.0;
}

double EnvelopeGraph::YScale() const {
    return height() / kGraphLevelSpan;
}

// A point's x is the sum of the durations up to its step, so step 0 lies at the left edge. With
// durations of 100 and 300 ms at 0.5 pixels per ms, step 2 lies at x 200. Widget y grows
// downwards, hence the subtraction from h: at a height of 250, level 0 is at 125, 12000 at 5 and
// -12000 at 245.
QPointF EnvelopeGraph::PointOf(int step) const {
    int cumulative = 0;
    for (int j = 1; j <= step; ++j) cumulative += steps_.StepTime[j];
    const double h = height();
    return {cumulative * XScale(), h - (h / 2 + steps_.StepLevel[step] * YScale())};
}

void EnvelopeGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    QPointF previous = PointOf(0);
    if (steps_.CurrentStep == 0) painter.drawEllipse(previous, kMarkRadius, kMarkRadius);
    // Each line ends at its step's point; steps beyond StepCount may still hold values but are not
    // drawn.
    for (int j = 1; j <= steps_.StepCount; ++j) {
        const QPointF point = PointOf(j);
        painter.drawLine(previous, point);
        if (j == steps_.CurrentStep) painter.drawEllipse(point, kMarkRadius, kMarkRadius);
        previous = point;
    }
}

int EnvelopeGraph::PointAt(const QPointF& position) const {
    int nearest = -1;
    double nearestDistance = kPointReach;
    const auto consider = [&](int step) {
        const QPointF offset = PointOf(step) - position;
        const double distance = std::hypot(offset.x(), offset.y());
        // The first point may lie at exactly the reach of 6 pixels; a later one must be strictly
        // nearer. So the current step keeps a tie, but loses to another point at 2 pixels when it
        // is itself at 3.
        if (distance < nearestDistance || (nearest < 0 && distance <= nearestDistance)) {
            nearest = step;
            nearestDistance = distance;
        }
    };
    // The current step first: where points lie on one another, the circled one is taken.
    if (steps_.CurrentStep <= steps_.StepCount) consider(steps_.CurrentStep);
    for (int step = 0; step <= steps_.StepCount; ++step) consider(step);
    return nearest;
}

void EnvelopeGraph::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Pressing where no point is in reach leaves held_ at -1, and the moves that follow only set
    // the cursor.
    held_ = PointAt(event->position());
    if (held_ < 0) return;
    pressedAt_ = event->position();
    pressedLevel_ = steps_.StepLevel[held_];
    pressedTime_ = steps_.StepTime[held_];
    // The starting values are all kept before the signal goes out, because its receiver may change
    // the steps and with them the time scale.
    pressedXScale_ = XScale();
    emit PointPressed(held_);
}

void EnvelopeGraph::mouseMoveEvent(QMouseEvent* event) {
    if (held_ < 0) {
        // Shows which points can be taken.
        setCursor(PointAt(event->position()) >= 0 ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return;
    }
    // Measured from where the press was, not from the last move, so rounding does not add up over
    // a long drag.
    const QPointF moved = event->position() - pressedAt_;
    // The level slider limits the level; the duration is limited here, before the step's
    // slider, so that step 0's "duration" stays as it is.
    const int level = static_cast<int>(std::lround(pressedLevel_ - moved.y() / YScale()));
    // At 0.5 pixels per ms, a 100 ms step dragged 20 pixels to the right becomes 140 ms. A scale
    // of 0, from a total of 0, would divide by zero, so the duration then stays as it was.
    int time = pressedTime_;
    if (held_ > 0 && pressedXScale_ > 0.0)
        time = std::clamp(static_cast<int>(std::lround(pressedTime_ + moved.x() / pressedXScale_)),
                          kShortestStepMs, kLongestStepMs);
    emit PointDragged(held_, level, time);
}

void EnvelopeGraph::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button ends the drag; releasing another one leaves the point held.
    if (event->button() == Qt::LeftButton) held_ = -1;
    QWidget::mouseReleaseEvent(event);
}

frmEnvelope::frmEnvelope(PlatformServices& services, const CellRecord& cell, QWidget* parent)
    : ModuleDialog(services, cell, parent) {
    setObjectName("frmEnvelope");
    SetupDialog();
    AddAssertionInput(1);

    AddLabel("Label1", "Current", 360, 1560, 735, 255);
    QPushButton* down = AddButton("cmdDownOne", "<", 1080, 1560, 375, 255);
    lblStepNumber_ = AddLabel("lblStepNumber", "", 1560, 1560, 255, 255);
    QPushButton* up = AddButton("cmdUpOne", ">", 1920, 1560, 375, 255);
    AddLabel("Label5", "Steps", 2520, 1560, 495, 255);
    QPushButton* less = AddButton("cmdLessSteps", "Less", 3120, 1560, 495, 255);
    lblNumberOfSteps_ = AddLabel("lblNumberOfSteps", "", 3720, 1560, 255, 255);
    QPushButton* more = AddButton("cmdMoreSteps", "More", 4080, 1560, 495, 255);

    TextBox* levelBox = AddTextBox("txtLevelValue", 360, 1920, 1215, 285);
    auto* levelUnits = new QComboBox(this);
    levelUnits->setObjectName("cboLevelUnits");
    levelUnits->setGeometry(TwipsRect(1725, 1935, 1335, 300));
    AddLabel("Label6", "Length", 3120, 1920, 615, 255);
    lblTotalLength_ = AddLabel("lblTotalLength", "", 3840, 1920, 735, 255);
    auto* levelSlider = new QSlider(Qt::Vertical, this);
    levelSlider->setObjectName("vsbLevelSlider");
    levelSlider->setGeometry(TwipsRect(360, 2280, 255, 2535));
    // The graph is given steps_ before it is filled below; as it holds a reference, it draws what
    // is read in later.
    picEnvGraph_ = new EnvelopeGraph(steps_, this);
    picEnvGraph_->setObjectName("picEnvGraph");
    picEnvGraph_->setGeometry(TwipsRect(720, 2280, 3855, 2415));
    hsbTimeSlider_ = new QSlider(Qt::Horizontal, this);
    hsbTimeSlider_->setObjectName("hsbTimeSlider");
    hsbTimeSlider_->setGeometry(TwipsRect(600, 4800, 2655, 255));
    // One slider position is one millisecond. The slider keeps to this range whatever it is set
    // to, and the code below relies on that for its limits.
    hsbTimeSlider_->setRange(kShortestStepMs, kLongestStepMs);
    hsbTimeSlider_->setSingleStep(1);
    hsbTimeSlider_->setPageStep(100);
    txtTimeValue_ = AddTextBox("txtTimeValue", 3360, 4800, 735, 285);
    txtTimeValue_->SetTakesReturn(true);
    AddLabel("Label3", "sec", 4200, 4800, 375, 255);
    // What a screen reader calls the step editor's controls, which have no caption of their own.
    down->setAccessibleName(QStringLiteral("Previous step"));
    up->setAccessibleName(QStringLiteral("Next step"));
    less->setAccessibleName(QStringLiteral("Fewer steps"));
    more->setAccessibleName(QStringLiteral("More steps"));
    lblStepNumber_->setAccessibleName(QStringLiteral("Current step"));
    lblNumberOfSteps_->setAccessibleName(QStringLiteral("Number of steps"));
    lblTotalLength_->setAccessibleName(QStringLiteral("Length in seconds"));
    levelBox->setAccessibleName(QStringLiteral("Step level value"));
    levelUnits->setAccessibleDescription(QStringLiteral("Step level unit"));
    levelSlider->setAccessibleName(QStringLiteral("Step level"));
    picEnvGraph_->setAccessibleName(QStringLiteral("Envelope graph"));
    picEnvGraph_->setAccessibleDescription(
        QStringLiteral("The levels of the steps over time; the current step is circled. Drag a "
                       "point up or down for its level, sideways for its duration"));
    hsbTimeSlider_->setAccessibleName(QStringLiteral("Step duration in milliseconds"));
    txtTimeValue_->setAccessibleName(QStringLiteral("Step duration in seconds"));

    steps_ = ReadEnvelopeSteps(cell_);

    // The vertical slider's top is its maximum, +12000, as the level scale wants.
    levelRow_ =
        new ValueRow(services_, levelSlider, levelUnits, levelBox, EnvelopeLevelInput(), this);
    // Loaded before the slider's handler is connected, so filling the row does not write into the
    // steps. When the stored unit is not known, the user is told of it and of the unit shown
    // instead.
    if (!levelRow_->Load(steps_.StepLevel[0], cell_.Params[kEnvLevelUnit]))
        NoteUnknownUnit(QStringLiteral("Step level"), cell_.Params[kEnvLevelUnit],
                        levelUnits->currentText());

    connect(levelSlider, &QSlider::valueChanged, this, [this](int level) {
        steps_.StepLevel[steps_.CurrentStep] = level;
        picEnvGraph_->update();
    });
    connect(hsbTimeSlider_, &QSlider::valueChanged, this, [this](int milliseconds) {
        // Step 0 has no duration, so a value arriving while it is current must not be stored.
        if (steps_.CurrentStep == 0) return;
        SetTimeText(milliseconds);
        steps_.StepTime[steps_.CurrentStep] = milliseconds;
        ShowStepCount();
    });
    picEnvGraph_->setMouseTracking(true);
    // CurrentStep is set before ShowStep, which reads it. The explicit repaint moves the circle
    // even when the new step has the same level and duration and no slider sends a change.
    connect(picEnvGraph_, &EnvelopeGraph::PointPressed, this, [this](int step) {
        steps_.CurrentStep = step;
        ShowStep();
        picEnvGraph_->update();
    });
    connect(picEnvGraph_, &EnvelopeGraph::PointDragged, this, &frmEnvelope::DragPoint);
    connect(txtTimeValue_, &TextBox::ReturnTyped, this, &frmEnvelope::ApplyTime);
    connect(txtTimeValue_, &TextBox::FocusLost, this, [this] {
        // ShowStep disables the box for step 0, which can itself take the focus away; the text
        // left in it must not be applied then.
        if (txtTimeValue_->isEnabled()) ApplyTime();
    });
    connect(down, &QPushButton::clicked, this, [this] {
        if (steps_.CurrentStep > 0) --steps_.CurrentStep;
        ShowStep();
        picEnvGraph_->update();
    });
    connect(up, &QPushButton::clicked, this, [this] {
        if (steps_.CurrentStep < steps_.StepCount) ++steps_.CurrentStep;
        ShowStep();
        picEnvGraph_->update();
    });
    connect(less, &QPushButton::clicked, this, [this] {
        // At least one step remains. Only the count shrinks: the dropped step's level and duration
        // stay in steps_, and More brings them back.
        if (steps_.StepCount > 1) --steps_.StepCount;
        // With 5 steps and step 5 current, Less makes step 4 the last and the current one, so the
        // editor never stays on a dropped step.
        if (steps_.CurrentStep > steps_.StepCount) {
            steps_.CurrentStep = steps_.StepCount;
            ShowStep();
        }
        ShowStepCount();
    });
    connect(more, &QPushButton::clicked, this, [this] {
        if (steps_.StepCount < kEnvMaxSteps) ++steps_.StepCount;
        ShowStepCount();
    });

    identifierBox_->setText(QString::fromStdString(cell_.Identifier));
    ShowStep();
    ShowStepCount();
    FinishDialog();
}

void frmEnvelope::SetTimeText(int milliseconds) {
    txtTimeValue_->setText(SecondsText(milliseconds));
}

void frmEnvelope::DragPoint(int step, int level, int milliseconds) {
    // The sliders write into the current step, so a drag of a point that is no longer current
    // would change the wrong one.
    if (step != steps_.CurrentStep) return;
    levelRow_->Slider()->setValue(level);
    if (step != 0) hsbTimeSlider_->setValue(milliseconds);
}

QString frmEnvelope::StepName() const {
    return QStringLiteral("Step %1").arg(steps_.CurrentStep);
}

void frmEnvelope::ShowStep() {
    const int step = steps_.CurrentStep;
    lblStepNumber_->setText(QString::number(step));
    levelRow_->SetFieldName(step == 0 ? QStringLiteral("Starting level")
                                      : StepName() + QStringLiteral(" level"));
    hsbTimeSlider_->setEnabled(step != 0);
    txtTimeValue_->setEnabled(step != 0);
    // Setting the slider stores the level it already holds into the current step.
    const int level = steps_.StepLevel[step];
    // The level is read first and put back afterwards, so a stored level beyond the slider's range
    // survives being shown, although the handler has just stored the limited one.
    levelRow_->Slider()->setValue(level);
    steps_.StepLevel[step] = level;
    levelRow_->RefreshValueText();
    if (step != 0) {
        // Durations go the other way: what the slider made of the value is stored, so 0 from a
        // damaged project becomes 1. The text is set here as well, because a slider already at
        // that value sends no change.
        hsbTimeSlider_->setValue(steps_.StepTime[step]);
        steps_.StepTime[step] = hsbTimeSlider_->value();
        SetTimeText(hsbTimeSlider_->value());
    } else {
        txtTimeValue_->clear();
    }
}

// Also called after a change of duration, since the total and the graph's time scale both depend
// on it.
void frmEnvelope::ShowStepCount() {
    lblNumberOfSteps_->setText(QString::number(steps_.StepCount));
    lblTotalLength_->setText(SecondsText(steps_.TotalTime()));
    picEnvGraph_->update();
}

bool frmEnvelope::ApplyTime() {
    // The error message takes the focus from the box, and FocusLost would call this again and show
    // a second message. That inner call gives false without doing anything.
    if (applyingTime_) return false;
    applyingTime_ = true;
    std::optional<double> seconds = ParseNumber(txtTimeValue_->text().toStdString());
    if (!seconds) {
        services_.ShowErrorWithDetail(
            this, kInvalidNumberMessage,
            StepName() + QStringLiteral(" duration: a number from %1 to %2 seconds")
                             .arg(SecondsText(kShortestStepMs).trimmed(),
                                  SecondsText(kLongestStepMs).trimmed()));
        txtTimeValue_->setFocus(Qt::OtherFocusReason);
        applyingTime_ = false;
        return false;
    }
    // A number out of range is no error but is drawn to the nearest limit: 20 becomes 12 seconds,
    // 0 becomes 0.001. These are the slider's limits in seconds and must change along with them.
    const double t = std::clamp(*seconds, 0.001, 12.0);
    hsbTimeSlider_->setValue(static_cast<int>(RoundHalfEven(t * 1000.0)));
    // Rewrites what was typed even when the slider did not move: with 12000 ms already set, a
    // typed 20 has to turn back into 12.
    SetTimeText(hsbTimeSlider_->value());
    applyingTime_ = false;
    return true;
}

// The edited steps live in steps_ and reach cell_ only here, together with the level unit, which
// is kept as its position in the list.
void frmEnvelope::Store() {
    StoreCommon();
    cell_.Params[kEnvLevelUnit] = static_cast<std::int16_t>(levelRow_->UnitPosition());
    WriteEnvelopeSteps(steps_, cell_);
}

}  // namespace corvane

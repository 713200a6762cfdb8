// The envelope generator's dialog: the step editor and the envelope's graph.
#include "editor/dialogs/envelope.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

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

QString SecondsText(int milliseconds) {
    return QString::fromStdString(DecimalText(milliseconds / 1000.0));
}

}  // namespace

EnvelopeGraph::EnvelopeGraph(const EnvelopeSteps& steps, QWidget* parent)
    : QWidget(parent), steps_(steps) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

void EnvelopeGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    const double w = width() - kGraphRightMargin;
    const double h = height();
    const int total = steps_.TotalTime();
    // Durations are at least 1 ms, but a damaged project could hold zeros.
    const double xScale = total > 0 ? w / total : 0.0;
    const double yScale = h / kGraphLevelSpan;
    auto y = [&](int level) { return h - (h / 2 + level * yScale); };

    QPointF previous(0, y(steps_.StepLevel[0]));
    if (steps_.CurrentStep == 0) painter.drawEllipse(previous, kMarkRadius, kMarkRadius);
    int cumulative = 0;
    for (int j = 1; j <= steps_.StepCount; ++j) {
        cumulative += steps_.StepTime[j];
        const QPointF point(cumulative * xScale, y(steps_.StepLevel[j]));
        painter.drawLine(previous, point);
        if (j == steps_.CurrentStep) painter.drawEllipse(point, kMarkRadius, kMarkRadius);
        previous = point;
    }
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
    picEnvGraph_ = new EnvelopeGraph(steps_, this);
    picEnvGraph_->setObjectName("picEnvGraph");
    picEnvGraph_->setGeometry(TwipsRect(720, 2280, 3855, 2415));
    hsbTimeSlider_ = new QSlider(Qt::Horizontal, this);
    hsbTimeSlider_->setObjectName("hsbTimeSlider");
    hsbTimeSlider_->setGeometry(TwipsRect(600, 4800, 2655, 255));
    hsbTimeSlider_->setRange(1, 12000);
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
        QStringLiteral("The levels of the steps over time; the current step is circled"));
    hsbTimeSlider_->setAccessibleName(QStringLiteral("Step duration in milliseconds"));
    txtTimeValue_->setAccessibleName(QStringLiteral("Step duration in seconds"));

    steps_ = ReadEnvelopeSteps(cell_);

    // The vertical slider's top is its maximum, +12000, as the level scale wants.
    levelRow_ =
        new ValueRow(services_, levelSlider, levelUnits, levelBox, EnvelopeLevelInput(), this);
    if (!levelRow_->Load(steps_.StepLevel[0], cell_.Params[kEnvLevelUnit]))
        NoteUnknownUnit(QStringLiteral("Step level"), cell_.Params[kEnvLevelUnit],
                        levelUnits->currentText());

    connect(levelSlider, &QSlider::valueChanged, this, [this](int level) {
        steps_.StepLevel[steps_.CurrentStep] = level;
        picEnvGraph_->update();
    });
    connect(hsbTimeSlider_, &QSlider::valueChanged, this, [this](int milliseconds) {
        if (steps_.CurrentStep == 0) return;
        SetTimeText(milliseconds);
        steps_.StepTime[steps_.CurrentStep] = milliseconds;
        ShowStepCount();
    });
    connect(txtTimeValue_, &TextBox::ReturnTyped, this, &frmEnvelope::ApplyTime);
    connect(txtTimeValue_, &TextBox::FocusLost, this, [this] {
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
        if (steps_.StepCount > 1) --steps_.StepCount;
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

void frmEnvelope::ShowStep() {
    const int step = steps_.CurrentStep;
    lblStepNumber_->setText(QString::number(step));
    hsbTimeSlider_->setEnabled(step != 0);
    txtTimeValue_->setEnabled(step != 0);
    // Setting the slider stores the level it already holds into the current step.
    const int level = steps_.StepLevel[step];
    levelRow_->Slider()->setValue(level);
    steps_.StepLevel[step] = level;
    levelRow_->RefreshValueText();
    if (step != 0) {
        hsbTimeSlider_->setValue(steps_.StepTime[step]);
        steps_.StepTime[step] = hsbTimeSlider_->value();
        SetTimeText(hsbTimeSlider_->value());
    } else {
        txtTimeValue_->clear();
    }
}

void frmEnvelope::ShowStepCount() {
    lblNumberOfSteps_->setText(QString::number(steps_.StepCount));
    lblTotalLength_->setText(SecondsText(steps_.TotalTime()));
    picEnvGraph_->update();
}

bool frmEnvelope::ApplyTime() {
    if (applyingTime_) return false;
    applyingTime_ = true;
    std::optional<double> seconds = ParseNumber(txtTimeValue_->text().toStdString());
    if (!seconds) {
        services_.ShowError(this, kInvalidNumberMessage);
        txtTimeValue_->setFocus(Qt::OtherFocusReason);
        applyingTime_ = false;
        return false;
    }
    const double t = std::clamp(*seconds, 0.001, 12.0);
    hsbTimeSlider_->setValue(static_cast<int>(RoundHalfEven(t * 1000.0)));
    SetTimeText(hsbTimeSlider_->value());
    applyingTime_ = false;
    return true;
}

void frmEnvelope::Store() {
    StoreCommon();
    cell_.Params[kEnvLevelUnit] = static_cast<std::int16_t>(levelRow_->UnitPosition());
    WriteEnvelopeSteps(steps_, cell_);
}

}  // namespace corvane

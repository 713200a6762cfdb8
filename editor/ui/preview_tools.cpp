// The preview and the scope, plugged into the main window.
#include "editor/ui/preview_tools.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "editor/model/catalogue.h"
#include "editor/model/render_problems.h"
#include "editor/model/settings.h"
#include "editor/preview_ui/level_meter.h"
#include "editor/preview_ui/preview_player.h"
#include "editor/preview_ui/scope.h"

namespace corvane {
namespace {

// The preview bar's options, kept in the settings file as "1" or "0".
constexpr const char* kPreviewLoopKey = "PreviewLoop";
constexpr const char* kPreviewAfterEditsKey = "PreviewAfterEdits";

}  // namespace

void InstallPreviewHooks(EditorHooks& hooks, std::function<std::unique_ptr<AudioOut>()> makeAudio) {
    if (!makeAudio) makeAudio = [] { return std::make_unique<QtAudioOut>(); };
    hooks.Attach = [makeAudio](MainWindow& window) { new PreviewTools(window, makeAudio()); };
    // The window is the hooks' parent argument; the tools hang on it.
    auto tools = [](QWidget* parent) -> PreviewTools* {
        auto* window = qobject_cast<MainWindow*>(parent ? parent->window() : nullptr);
        return window ? PreviewTools::Of(*window) : nullptr;
    };
    hooks.Preview = [tools](QWidget* parent, EditorState& state) {
        if (PreviewTools* t = tools(parent)) t->Player().Toggle(state.Cells);
    };
    hooks.Scope = [tools](QWidget* parent, EditorState& state) {
        if (PreviewTools* t = tools(parent)) {
            t->Scope().SetPatch(state.Cells);
            t->Scope().show();
            t->Scope().raise();
        }
    };
    hooks.ShowInScope = [tools](QWidget* parent, EditorState& state) {
        if (PreviewTools* t = tools(parent)) {
            t->Scope().SetPatch(state.Cells);
            t->Scope().AddProbe(state.CurrentCell, 1);
            t->Scope().show();
            t->Scope().raise();
        }
    };
    hooks.PatchChanged = [](MainWindow& window, const EditorState& state) {
        if (PreviewTools* t = PreviewTools::Of(window)) t->PatchChanged(state.Cells);
    };
    hooks.PatchReplaced = [](MainWindow& window, const EditorState& state) {
        if (PreviewTools* t = PreviewTools::Of(window)) t->PatchReplaced(state.Cells);
    };
}

std::shared_ptr<const PreviewResult> LatestPreview(QWidget* parent) {
    auto* window = qobject_cast<MainWindow*>(parent ? parent->window() : nullptr);
    PreviewTools* tools = window ? PreviewTools::Of(*window) : nullptr;
    return tools ? tools->Player().Latest() : nullptr;
}

namespace {

// Takes the width its row has, and asks for none of its own.
class WidthTaker : public QWidget {
  public:
    explicit WidthTaker(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return {0, QWidget::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, QWidget::minimumSizeHint().height()}; }
};

}  // namespace

PreviewTools* PreviewTools::Of(MainWindow& window) {
    return window.findChild<PreviewTools*>(QStringLiteral("previewTools"),
                                           Qt::FindDirectChildrenOnly);
}

PreviewTools::PreviewTools(MainWindow& window, std::unique_ptr<AudioOut> audio)
    : QObject(&window), window_(window), audio_(std::move(audio)) {
    setObjectName(QStringLiteral("previewTools"));
    player_ = new PreviewPlayer(*audio_, GetIni(kSampleFileDirectoryKey), this);

    bar_ = new QToolBar(QStringLiteral("Preview"), &window);
    bar_->setObjectName(QStringLiteral("tbrPreview"));
    bar_->setMovable(false);
    bar_->setFloatable(false);
    bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    previewAction_ = bar_->addAction(window.style()->standardIcon(QStyle::SP_MediaPlay),
                                     QStringLiteral("Preview"));
    previewAction_->setObjectName(QStringLiteral("cmdPreview"));
    previewAction_->setCheckable(true);
    connect(previewAction_, &QAction::triggered, this, [this] {
        player_->Toggle(window_.State().Cells);
        ShowActive(player_->Active());
    });
    // The options, on the button's own menu.
    auto* options = new QMenu(QStringLiteral("Preview options"), bar_);
    options->setObjectName(QStringLiteral("mnuPreviewOptions"));
    loop_ = options->addAction(QStringLiteral("&Loop"));
    loop_->setObjectName(QStringLiteral("mnuPreviewLoop"));
    loop_->setCheckable(true);
    loop_->setChecked(GetIni(kPreviewLoopKey) == "1");
    player_->SetLoop(loop_->isChecked());
    connect(loop_, &QAction::toggled, this, [this](bool on) {
        player_->SetLoop(on);
        PutIni(kPreviewLoopKey, on ? "1" : "0");
    });
    afterEdits_ = options->addAction(QStringLiteral("Play again after each &edit"));
    afterEdits_->setObjectName(QStringLiteral("mnuPreviewAfterEdits"));
    afterEdits_->setCheckable(true);
    afterEdits_->setChecked(GetIni(kPreviewAfterEditsKey) == "1");
    player_->SetPlayAfterEdits(afterEdits_->isChecked());
    connect(afterEdits_, &QAction::toggled, this, [this](bool on) {
        player_->SetPlayAfterEdits(on);
        PutIni(kPreviewAfterEditsKey, on ? "1" : "0");
    });
    previewAction_->setMenu(options);
    if (auto* button = qobject_cast<QToolButton*>(bar_->widgetForAction(previewAction_)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    ShowActive(false);
    dumpList_ = new QComboBox(bar_);
    dumpList_->setObjectName(QStringLiteral("cboPreviewDump"));
    dumpList_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar_->addWidget(dumpList_);
    connect(dumpList_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) player_->ChooseDump(dumpList_->currentData().toInt());
    });
    meter_ = new LevelMeter(bar_);
    bar_->addWidget(meter_);
    // The texts get a row of their own, below the controls: beside them, a window of its
    // default width would leave the texts no room, or hide them behind the overflow button.
    statusRow_ = new QToolBar(QStringLiteral("Preview status"), &window);
    statusRow_->setObjectName(QStringLiteral("tbrPreviewStatus"));
    statusRow_->setMovable(false);
    statusRow_->setFloatable(false);
    // The row's texts take what width the window gives them, instead of widening it.
    auto* texts = new WidthTaker(statusRow_);
    auto* layout = new QHBoxLayout(texts);
    layout->setContentsMargins(4, 0, 4, 0);
    status_ = new QLabel(texts);
    status_->setObjectName(QStringLiteral("lblPreviewStatus"));
    SetStatus(player_->Status());
    layout->addWidget(status_, 1);
    limited_ = new QLabel(texts);
    limited_->setObjectName(QStringLiteral("lblPreviewLimited"));
    limited_->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(limited_);
    statusRow_->addWidget(texts);
    // The row added last lies nearest the grid.
    window.addToolBar(Qt::BottomToolBarArea, statusRow_);
    window.addToolBarBreak(Qt::BottomToolBarArea);
    window.addToolBar(Qt::BottomToolBarArea, bar_);
    // A bar's own button for what does not fit is a toggle without a name: a screen reader
    // would meet an unnamed check box at the end of the bar.
    for (QToolBar* bar : {bar_, statusRow_})
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->objectName() == QLatin1String("qt_toolbar_ext_button"))
                button->setAccessibleName(QStringLiteral("More of the preview bar"));
    dumpList_->setAccessibleDescription(QStringLiteral("File dump to preview"));

    connect(player_, &PreviewPlayer::StatusChanged, this, &PreviewTools::SetStatus);
    connect(player_, &PreviewPlayer::ActiveChanged, this, &PreviewTools::ShowActive);
    connect(player_, &PreviewPlayer::Rendered, this, &PreviewTools::ShowLimited);
    connect(&PreviewBroadcast::Instance(), &PreviewBroadcast::LiveEdit, this,
            &PreviewTools::FollowLive);
    connect(&PreviewBroadcast::Instance(), &PreviewBroadcast::LiveEnded, this, [this](bool ok) {
        // After OK the window stores the cell and says so; after Cancel the views go back.
        if (!ok) PatchChanged(window_.State().Cells);
    });
    connect(player_, &PreviewPlayer::PlayheadMoved, this, [this](std::int64_t sample, int peak) {
        meter_->SetPeak(peak);
        if (scope_) scope_->Plot().SetPlayhead(sample);
    });

    // Space on the grid plays and stops, as the button does. The keys reach the grid from its
    // cells, which keep the focus.
    grid_ = &window.Grid();
    grid_->installEventFilter(this);
    FillDumpList(window.State().Cells);
}

PreviewTools::~PreviewTools() {
    // The player stops the sound output on its way, so it goes before the output does.
    delete player_;
}

bool PreviewTools::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
            !key->isAutoRepeat()) {
            previewAction_->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

ScopeWindow& PreviewTools::Scope() {
    if (!scope_) scope_ = new ScopeWindow(GetIni(kSampleFileDirectoryKey), &window_);
    return *scope_;
}

void PreviewTools::PatchChanged(const Patch& cells) {
    FillDumpList(cells);
    player_->PatchChanged(cells);
    if (scope_ && scope_->isVisible()) scope_->SetPatch(cells);
    ShowLimited();
}

void PreviewTools::FollowLive(const Patch& cells) {
    player_->PatchChanged(cells);
    // Not played, it is still drawn.
    if (!player_->Active()) player_->Refresh(cells);
    if (scope_ && scope_->isVisible()) scope_->SetPatch(cells);
}

void PreviewTools::PatchReplaced(const Patch& cells) {
    player_->Replaced(cells);
    limited_->clear();
}

void PreviewTools::SetStatus(const QString& text) {
    status_->setText(text);
    status_->setToolTip(text);
}

void PreviewTools::ShowActive(bool active) {
    previewAction_->setChecked(active);
    previewAction_->setText(active ? QStringLiteral("Stop") : QStringLiteral("Preview"));
    previewAction_->setIcon(
        window_.style()->standardIcon(active ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    previewAction_->setToolTip(active ? QStringLiteral("Stop the preview (Space)")
                                      : QStringLiteral("Play the patch without writing files "
                                                       "(Space); the arrow shows the options"));
}

QString PreviewTools::LimitedText(const PreviewResult& render) {
    QStringList parts;
    for (int cell : render.DumpCells())
        if (const std::int64_t limited = render.LimitedSamples(cell); limited > 0)
            parts << QStringLiteral("%1: %2 limited at full scale")
                         .arg(QString::fromStdString(ModuleName(render.Cells, cell)))
                         .arg(limited == 1 ? QStringLiteral("1 sample")
                                           : QStringLiteral("%1 samples").arg(limited));
    return parts.join(QStringLiteral("; "));
}

void PreviewTools::ShowLimited() {
    // Only a render of the patch as it stands speaks for it.
    const std::shared_ptr<const PreviewResult> latest = player_->Latest();
    const bool current = latest && latest->Ok && SamePatch(latest->Cells, window_.State().Cells);
    const QString text = current ? LimitedText(*latest) : QString();
    // The count alone fits beside the status; which File dumps, in full, is in the tooltip.
    std::int64_t total = 0;
    if (current)
        for (int cell : latest->DumpCells()) total += latest->LimitedSamples(cell);
    limited_->setText(total > 0 ? QStringLiteral("%1 limited").arg(total) : QString());
    limited_->setToolTip(text);
    limited_->setAccessibleDescription(text);
}

void PreviewTools::FillDumpList(const Patch& cells) {
    const int chosen = player_->ChosenDump();
    filling_ = true;
    dumpList_->clear();
    dumpList_->addItem(QStringLiteral("First File dump"), -1);
    for (int k = 0; k < kCellCount; ++k) {
        if (cells[k].TypeCode != kFileDump) continue;
        dumpList_->addItem(QString::fromStdString(ModuleName(cells, k)), k);
        if (k == chosen) dumpList_->setCurrentIndex(dumpList_->count() - 1);
    }
    filling_ = false;
    if (dumpList_->currentData().toInt() != chosen) player_->ChooseDump(-1);
}

}  // namespace corvane

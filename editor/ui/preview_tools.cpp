// The preview and the scope, plugged into the main window.
#include "preview_tools.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

#include "catalogue.h"
#include "preview_player.h"
#include "render_problems.h"
#include "scope.h"
#include "settings.h"

namespace corvane {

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
}

std::shared_ptr<const PreviewResult> LatestPreview(QWidget* parent) {
    auto* window = qobject_cast<MainWindow*>(parent ? parent->window() : nullptr);
    PreviewTools* tools = window ? PreviewTools::Of(*window) : nullptr;
    return tools ? tools->Player().Latest() : nullptr;
}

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
    previewAction_->setToolTip(QStringLiteral("Play the patch without writing files (Space)"));
    connect(previewAction_, &QAction::triggered, this, [this] {
        player_->Toggle(window_.State().Cells);
        previewAction_->setChecked(player_->Active());
    });
    dumpList_ = new QComboBox(bar_);
    dumpList_->setObjectName(QStringLiteral("cboPreviewDump"));
    dumpList_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar_->addWidget(dumpList_);
    connect(dumpList_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) player_->ChooseDump(dumpList_->currentData().toInt());
    });
    status_ = new QLabel(bar_);
    status_->setObjectName(QStringLiteral("lblPreviewStatus"));
    status_->setText(player_->Status());
    // The status takes what width the window gives the bar, instead of widening the window.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar_->addWidget(status_);
    window.addToolBar(Qt::BottomToolBarArea, bar_);

    connect(player_, &PreviewPlayer::StatusChanged, status_, &QLabel::setText);
    connect(player_, &PreviewPlayer::ActiveChanged, previewAction_, &QAction::setChecked);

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

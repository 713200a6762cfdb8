// The preview, the waveform views' renders and the scope, plugged into the main window: a
// preview bar at its foot, the Generate menu's Preview and Scope items, Space on the grid and
// the pop-up menu's "Show in scope".
#pragma once

#include <QObject>
#include <QToolBar>
#include <functional>
#include <memory>

#include "editor/preview_ui/audio_out.h"
#include "editor/ui/orla.h"

class QAction;
class QComboBox;
class QLabel;

namespace corvane {

class LevelMeter;
struct PreviewResult;
class PreviewPlayer;
struct PreviewResult;
class ScopeWindow;

// Sets the hooks of the preview and the scope. makeAudio gives the sound output (by default
// the system's, through Qt Multimedia).
void InstallPreviewHooks(EditorHooks& hooks,
                         std::function<std::unique_ptr<AudioOut>()> makeAudio = {});

// The preview last rendered by the main window that parent belongs to, for its File dump
// dialogs to draw; nullptr when it has rendered none.
std::shared_ptr<const PreviewResult> LatestPreview(QWidget* parent);

// What InstallPreviewHooks attaches to the main window.
class PreviewTools : public QObject {
    Q_OBJECT

  public:
    PreviewTools(MainWindow& window, std::unique_ptr<AudioOut> audio);
    ~PreviewTools() override;

    PreviewPlayer& Player() { return *player_; }
    ScopeWindow& Scope();
    AudioOut& Audio() { return *audio_; }
    QToolBar& Bar() { return *bar_; }
    // The bar's second row: what the preview is doing, and the samples limited at full scale.
    QToolBar& StatusRow() { return *statusRow_; }
    // The patch was edited, opened or emptied.
    void PatchChanged(const Patch& cells);
    // New or Open replaced it as a whole.
    void PatchReplaced(const Patch& cells);
    // A module dialog holds the patch as cells: the preview, the scope and the waveforms
    // follow it until the dialog closes.
    void FollowLive(const Patch& cells);
    // What the bar says of samples limited at full scale in the latest render of cells: each
    // File dump that has any, with their count ("" for none).
    static QString LimitedText(const PreviewResult& render);

    static PreviewTools* Of(MainWindow& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FillDumpList(const Patch& cells);
    void ShowActive(bool active);
    void SetStatus(const QString& text);
    void ShowLimited();

    MainWindow& window_;
    std::unique_ptr<AudioOut> audio_;
    PreviewPlayer* player_ = nullptr;
    ScopeWindow* scope_ = nullptr;
    QToolBar* bar_ = nullptr;
    QToolBar* statusRow_ = nullptr;
    QAction* previewAction_ = nullptr;
    QComboBox* dumpList_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* limited_ = nullptr;
    LevelMeter* meter_ = nullptr;
    QAction* loop_ = nullptr;
    QAction* afterEdits_ = nullptr;
    QWidget* grid_ = nullptr;
    bool filling_ = false;
};

}  // namespace corvane

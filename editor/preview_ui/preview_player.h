// The Preview command: renders the patch in the background for its length and plays a File
// dump's signal at once; an edit while it plays renders again and plays the new sound.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "editor/preview/background_render.h"
#include "editor/preview_ui/audio_out.h"

class QTimer;

namespace corvane {

// What every view of the previews hears of them, one for the whole editor, since the module
// dialogs come and go while a preview plays: where it is heard, each new render, and the
// patch as an open dialog has it.
class PreviewBroadcast : public QObject {
    Q_OBJECT

  public:
    static PreviewBroadcast& Instance();

  signals:
    // render's File dumps are heard at sample; nullptr and −1 when playing has ended.
    void Moved(const PreviewResult* render, std::int64_t sample);
    // A player has a new render of the patch.
    void Rendered(std::shared_ptr<const PreviewResult> render);
    // A module dialog changed a value: the patch as it would be after OK.
    void LiveEdit(const Patch& cells);
    // The dialog closed: with OK the window stores its cell, else the patch stays as it was.
    void LiveEnded(bool accepted);
};

class PreviewPlayer : public QObject {
    Q_OBJECT

  public:
    // sampleFileDirectory names the File dumps' paths in the description, as Generate does.
    PreviewPlayer(AudioOut& audio, std::string sampleFileDirectory, QObject* parent = nullptr);
    ~PreviewPlayer() override;

    // Starts a preview of cells, or stops the one going on.
    void Toggle(const Patch& cells);
    void Start(const Patch& cells);
    void Stop();
    // The patch was edited: a preview going on is rendered again (the running render is
    // cancelled) and its new sound played as soon as it is ready. Unchanged patches are ignored.
    void PatchChanged(const Patch& cells);
    // Renders cells without playing, for the waveform views, unless a render of it is at hand.
    void Refresh(const Patch& cells);
    // The patch was replaced as a whole (New, Open): what plays stops, the status is cleared,
    // and cells are not played until asked for.
    void Replaced(const Patch& cells);

    // Plays the sound again from the start each time it ends, until stopped.
    void SetLoop(bool loop) { loop_ = loop; }
    bool Loop() const { return loop_; }
    // Plays the patch again after each edit, also when nothing was playing.
    void SetPlayAfterEdits(bool play) { playAfterEdits_ = play; }
    bool PlayAfterEdits() const { return playAfterEdits_; }
    // The sample being heard, −1 when nothing plays; and the largest magnitude of the samples
    // heard between the playhead's last two places.
    std::int64_t Playhead() const { return playhead_; }
    int Peak() const { return peak_; }

    // Rendering or playing.
    bool Active() const { return active_; }
    // The File dump played: a cell, or −1 for the first in the description.
    void ChooseDump(int cell);
    int ChosenDump() const { return chosen_; }
    // The cell whose samples are played from the latest render, or −1.
    int PlayedDump() const;
    std::shared_ptr<const PreviewResult> Latest() const { return latest_; }
    QString Status() const { return status_; }

  signals:
    void StatusChanged(const QString& status);
    void ActiveChanged(bool active);
    // A new render is at hand (Latest()).
    void Rendered();
    // Playhead() and Peak() changed; −1 and 0 once playing has ended.
    void PlayheadMoved(std::int64_t sample, int peak);

  private:
    void Render(const Patch& cells);
    void Finished(std::shared_ptr<const PreviewResult> result, std::uint64_t number);
    void PlayLatest();
    void PlayedOut();
    void SetStatus(const QString& status);
    void SetActive(bool active);
    void MovePlayhead();
    void EndPlayhead();
    // The status when nothing plays: the device's problem, if it has one.
    QString IdleStatus() const;

    AudioOut& audio_;
    std::string sampleFileDirectory_;
    bool active_ = false;
    int chosen_ = -1;
    Patch requested_{};
    bool haveRequested_ = false;
    std::uint64_t pending_ = 0;  // the request whose render is awaited, 0 for none
    std::shared_ptr<const PreviewResult> latest_;
    QString status_;
    bool loop_ = false;
    bool playAfterEdits_ = false;
    SampleBuffer heard_;  // what the sink plays, while it plays
    std::int64_t playhead_ = -1;
    int peak_ = 0;
    QTimer* playheadTimer_ = nullptr;
    // Last, so its thread stops before the rest goes.
    std::unique_ptr<BackgroundRenderer> renderer_;
};

}  // namespace corvane

// The Preview command: renders the patch in the background for its length and plays a File
// dump's signal at once; an edit while it plays renders again and plays the new sound.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "audio_out.h"
#include "background_render.h"

namespace corvane {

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

  private:
    void Render(const Patch& cells);
    void Finished(std::shared_ptr<const PreviewResult> result, std::uint64_t number);
    void PlayLatest();
    void SetStatus(const QString& status);
    void SetActive(bool active);

    AudioOut& audio_;
    std::string sampleFileDirectory_;
    bool active_ = false;
    int chosen_ = -1;
    Patch requested_{};
    bool haveRequested_ = false;
    std::uint64_t pending_ = 0;  // the request whose render is awaited, 0 for none
    std::shared_ptr<const PreviewResult> latest_;
    QString status_;
    // Last, so its thread stops before the rest goes.
    std::unique_ptr<BackgroundRenderer> renderer_;
};

}  // namespace corvane

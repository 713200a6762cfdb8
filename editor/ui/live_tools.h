// Live playing in the main window: the Play toggle of the preview bar, the play bar above it
// (the on-screen keyboard, the MIDI source and what is heard through what), the computer
// keyboard's rows while playing, and File ▸ Render performance....
#pragma once

#include <QObject>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/model/midi_file.h"
#include "editor/ui/orla.h"

class QAction;
class QComboBox;
class QLabel;
class QTimer;
class QToolBar;

namespace corvane {

namespace live {
class AudioOutput;
class LiveSynth;
class MidiInput;
struct KeySounds;
}  // namespace live

class PianoKeys;

// Adds live playing to the hooks (after the preview's, whose bar it joins).
void InstallLiveHooks(EditorHooks& hooks);

class LiveTools : public QObject {
    Q_OBJECT

  public:
    explicit LiveTools(MainWindow& window);
    ~LiveTools() override;
    static LiveTools* Of(MainWindow& window);

    // Play mode: the computer keyboard's rows play notes. The first time, the audio output and
    // the MIDI port open.
    void SetPlayMode(bool on);
    bool PlayMode() const { return playMode_; }
    void PatchChanged(const Patch& cells);

    void NoteOn(int note);
    void NoteOff(int note);
    int BaseNote() const;

    // What has been played since play mode was last switched on, at the samples it was heard.
    MidiPerformance Recording();
    // Renders the recording with the patch as it is now, for the File dump the bar plays, into a
    // WAV file at path, and the notes beside it as a MIDI file (path with .mid); false, saying
    // why, when nothing was played or a file cannot be written.
    bool WritePerformance(const std::string& path, std::string& why);
    // File ▸ Render performance...: asks for the file and writes it.
    void RenderPerformanceDialog();

    // The play bar's line: what is heard through what, or why nothing is.
    QString Status() const;
    // True once new sounds for the current patch have reached the synthesiser.
    bool SoundsReady() const { return soundsReady_; }
    live::LiveSynth& Synth() { return *synth_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Start();
    void Poll();
    void RequestSounds();
    void ChooseDump();
    void UpdateStatus();
    void ReleaseHeldKeys();
    void FillMidiSources();
    void Send(int status, int note, int velocity);

    MainWindow& window_;
    std::unique_ptr<live::LiveSynth> synth_;
    std::unique_ptr<live::MidiInput> midi_;
    std::unique_ptr<live::AudioOutput> audio_;
    bool started_ = false;
    bool playMode_ = false;
    QString audioProblem_, midiProblem_;

    // The sounds being rendered for the patch, off the editor's thread.
    Patch cells_{};
    std::thread renderer_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::mutex pendingLock_;
    std::unique_ptr<live::KeySounds> pending_;
    std::string renderProblem_;
    std::array<int, kCellCount> dumpOfCell_{};
    bool soundsReady_ = false;

    std::vector<TimedMidi> recording_;
    std::map<quint32, int> heldKeys_;  // key (scan code, or character) -> note
    QAction* playAction_ = nullptr;
    QToolBar* bar_ = nullptr;
    PianoKeys* piano_ = nullptr;
    QComboBox* sources_ = nullptr;
    QLabel* status_ = nullptr;
    QComboBox* dumpList_ = nullptr;
    QTimer* poll_ = nullptr;
};

}  // namespace corvane

// Playing a sample file while a message box is up: a standard player runs as a separate
// process and is stopped when the box is dismissed.
#pragma once

#include <memory>
#include <string>

class QProcess;
class QWidget;

namespace corvane {

// One playing file. Playing is asynchronous; destroying the player stops it.
class SamplePlayer {
  public:
    // Picks the player: $CORVANE_PLAYER when set (given the path as its one argument), else
    // the first of pw-play, paplay and aplay found on the search path. A file without a RIFF
    // WAVE header is played as raw 16-bit mono samples at 44100 Hz.
    explicit SamplePlayer(const std::string& path);
    ~SamplePlayer();
    SamplePlayer(const SamplePlayer&) = delete;
    SamplePlayer& operator=(const SamplePlayer&) = delete;

    // False when no player was found or it could not be started; nothing plays then.
    bool Started() const { return started_; }
    void Stop();

  private:
    std::unique_ptr<QProcess> process_;
    bool started_ = false;
};

// "Playing sample file <name>", then on its own line "Click OK to resume editing".
std::string PlayingMessage(const std::string& shownName);

// Plays the file at path and shows shownName in a message; stops playing when the message is
// dismissed. A missing file or sound device is not reported: the message still shows.
void PlaySampleFile(QWidget* parent, const std::string& path, const std::string& shownName);

}  // namespace corvane

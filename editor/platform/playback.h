// Playing a sample file while a message is up: a standard player runs as a separate process;
// the message closes when the player ends, and dismissing it stops the player.
#pragma once

#include <memory>
#include <string>

class QProcess;
class QWidget;

namespace corvane {

class PlatformServices;

// How long a player is given to fail (no sound device, a file it cannot read) before the file
// counts as playing: players that fail do so at once.
inline constexpr int kPlayerStartWaitMs = 400;

// One playing file. Playing is asynchronous; destroying the player stops it.
class SamplePlayer {
  public:
    // Picks the player: $CORVANE_PLAYER when set (given the path as its one argument), else
    // the first of pw-play, paplay and aplay found on the search path. A file without a RIFF
    // WAVE header is played as raw 16-bit mono samples at kSampleRate. Returns once the player
    // has started and not failed within kPlayerStartWaitMs, or has failed.
    explicit SamplePlayer(const std::string& path);
    ~SamplePlayer();
    SamplePlayer(const SamplePlayer&) = delete;
    SamplePlayer& operator=(const SamplePlayer&) = delete;

    // False when no player was found, or it could not be started, or it failed at once.
    bool Started() const { return started_; }
    // Why it is not playing, for the user: the player's own words when it gave any.
    const std::string& Failure() const { return failure_; }
    // The running player, for the message to close when it ends; null when not started.
    QProcess* Process() const { return started_ ? process_.get() : nullptr; }
    void Stop();

  private:
    std::unique_ptr<QProcess> process_;
    bool started_ = false;
    std::string failure_;
};

// "Playing sample file <name>", then on its own line "Click OK to resume editing".
std::string PlayingMessage(const std::string& shownName);

// Plays the file at path and shows shownName in a message with OK and Stop, which closes by
// itself when playback ends; stops playing when it is dismissed. A player that fails, or no
// player at all, gives an error that says why instead.
void PlaySampleFile(PlatformServices& services, QWidget* parent, const std::string& path,
                    const std::string& shownName);

}  // namespace corvane

// The built-in speaker: tones where the machine lets this user sound it, silence otherwise.
#pragma once

namespace corvane::platform {

struct Note {
    int frequencyHz;
    int durationMs;
};

class Speaker {
  public:
    // The first speaker device this process may use; none when the environment variable
    // CORVANE_SPEAKER is "off" (so that tests never wait for tunes).
    static Speaker& Standard();

    bool Available() const { return fd_ >= 0; }
    // Plays the notes back to back, then silences the speaker. Without a speaker it returns
    // at once: a missing speaker is not an error.
    void Play(const Note* notes, int count);

  private:
    enum class Kind { None, ConsoleTone, InputDevice };
    Speaker();
    void Tone(int frequencyHz);

    int fd_ = -1;
    Kind kind_ = Kind::None;
};

}  // namespace corvane::platform

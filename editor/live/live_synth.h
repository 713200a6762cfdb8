// The live synthesiser: the voices played from the computer keyboard and MIDI, mixed by the one
// mixing rule into the audio output, on the audio thread.
//
// The editor and the MIDI input each hand their events over through a queue of their own; the
// audio thread takes them at the start of each block, so an event sounds from the first sample
// of the next block. New sounds (an edited patch) travel the same way, and come back through a
// third queue once no voice plays them any more, to be freed where freeing is allowed. What was
// played comes back with the sample it took effect at, for rendering the performance exactly.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/live/key_sounds.h"
#include "editor/live/spsc_queue.h"
#include "editor/model/midi_file.h"
#include "voices/voice_mixer.h"

namespace corvane::live {

inline constexpr int kLiveVoices = voices::kDefaultVoices;

class LiveSynth {
  public:
    LiveSynth();
    // Only once the audio thread has stopped calling Render.
    ~LiveSynth();
    LiveSynth(const LiveSynth&) = delete;
    LiveSynth& operator=(const LiveSynth&) = delete;

    // The editor's thread. A channel message (note on or off, a control change); false when the
    // queue is full and the message was dropped.
    bool Play(const std::uint8_t* message, int size);
    // Sounds for the next notes. False (keeping them in sounds) while too many earlier ones are
    // still on their way back: send them again later.
    bool SendSounds(std::unique_ptr<KeySounds>& sounds);
    // Which File dump is heard (0 = the first in module order).
    void SetDump(int dump);
    // Frees the sounds the audio thread gave back and moves what it played into played (which
    // may be null).
    void Collect(std::vector<TimedMidi>* played);

    // The thread of MIDI input port (0 or 1): each port has its own queue.
    static constexpr int kMidiPorts = 2;
    bool PlayFromMidi(int port, const std::uint8_t* message, int size);

    // The audio thread: the next frames, as levels or as float samples (full scale 32768).
    void Render(std::int16_t* out, int frames);
    void Render(float* out, int frames);

    // Samples rendered so far, and events lost to a full queue; any thread.
    std::int64_t Position() const { return position_.load(std::memory_order_relaxed); }
    long Lost() const { return lost_.load(std::memory_order_relaxed); }

  private:
    enum class Kind : std::uint8_t { Midi, Sounds, Dump };
    struct Event {
        Kind What = Kind::Midi;
        std::uint8_t Size = 0;
        std::array<std::uint8_t, 3> Bytes{};
        int Dump = 0;
        KeySounds* Sounds = nullptr;
    };
    static constexpr int kMaxSoundsInFlight = 6;
    static constexpr int kBlock = 256;

    void Apply(const Event& event);
    void TakeEvents();
    void GiveBackUnplayed();

    // The audio thread's own.
    KeySounds* current_ = nullptr;
    std::array<KeySounds*, kMaxSoundsInFlight> retiring_{};
    std::array<SoundsVoice, kLiveVoices> slots_;
    voices::VoiceMixer mixer_;
    std::array<std::int16_t, kBlock> levels_{};

    SpscQueue<Event, 1024> fromEditor_;
    std::array<SpscQueue<Event, 1024>, kMidiPorts> fromMidi_;
    SpscQueue<KeySounds*, 8> givenBack_;
    SpscQueue<TimedMidi, 4096> played_;
    int soundsInFlight_ = 0;  // the editor's count: sent and not yet given back
    std::atomic<std::int64_t> position_{0};
    std::atomic<long> lost_{0};
};

}  // namespace corvane::live

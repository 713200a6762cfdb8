// Voices played from MIDI: allocation, the sustain pedal and the mix of every sounding voice.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "mixing_rule.h"
#include "voice_source.h"

namespace corvane::voices {

inline constexpr int kMaxVoices = 32;
inline constexpr int kDefaultVoices = 16;

// Plays notes on a fixed set of voice sources (one per slot, all made up front). Events take
// effect at the sample where Render stands, so a caller that renders up to an event's frame and
// then hands it over places it exactly. No call allocates, locks or calls the system.
class VoiceMixer {
  public:
    // sources: one per slot, at most kMaxVoices, owned by the caller and kept alive.
    explicit VoiceMixer(std::span<VoiceSource* const> sources);

    // How many voices may sound at once (1 ... the slots): a note-on beyond it takes the oldest.
    void SetPolyphony(int voices);
    int Polyphony() const { return polyphony_; }
    // Which File dump every voice plays.
    void SetDump(int dump) { dump_ = dump; }

    void NoteOn(int key, int velocity);  // velocity 0 is a note-off, as MIDI has it
    void NoteOff(int key);
    void Sustain(bool down);
    // Releases every note, held by a key or by the pedal (MIDI's All notes off).
    void ReleaseAll();
    // Silences every voice at once, without a fade (a new patch, All sound off).
    void Silence();

    // One MIDI message of a channel (any channel): note on and off, CC 64 (sustain), CC 120
    // (all sound off) and CC 123 (all notes off); anything else is ignored.
    void HandleMidi(const std::uint8_t* message, int size);

    // The next count samples of the mix, as 16-bit levels.
    void Render(std::int16_t* out, int count);

    int SoundingVoices() const;

  private:
    // The mix is computed this many samples at a time.
    static constexpr int kChunk = 256;
    enum class State : std::uint8_t { Free, Held, Sustained, Releasing };
    struct Voice {
        VoiceSource* Source = nullptr;
        State Now = State::Free;
        int Key = 0;
        double Gain = 0.0;
        int SinceRelease = 0;
        std::uint64_t Started = 0;  // note-on order, to find the oldest
    };

    void Release(Voice& voice);
    void RenderChunk(std::int16_t* out, int count);

    std::array<Voice, kMaxVoices> voices_{};
    int slots_ = 0;
    int polyphony_ = kDefaultVoices;
    int dump_ = 0;
    bool sustain_ = false;
    std::uint64_t noteCount_ = 0;
    std::array<std::int16_t, kChunk> voiceSamples_{};
    std::array<double, kChunk> sum_{};
};

}  // namespace corvane::voices

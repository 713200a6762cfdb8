// Voices played from MIDI: allocation, the sustain pedal and the mix of every sounding voice.
#include "voice_mixer.h"

#include <algorithm>

namespace corvane::voices {

VoiceMixer::VoiceMixer(std::span<VoiceSource* const> sources) {
    // Sources beyond kMaxVoices are left out. The loops below stop at slots_, so they reach only
    // slots that were given a source.
    slots_ = int(std::min<std::size_t>(sources.size(), kMaxVoices));
    for (int i = 0; i < slots_; ++i) voices_[i].Source = sources[i];
    polyphony_ = std::min(kDefaultVoices, slots_);
}

void VoiceMixer::SetPolyphony(int voices) {
    // The inner max keeps the upper bound at 1 or more even with no slots, since std::clamp needs
    // low <= high. Voices already sounding play on; NoteOn alone reads the limit.
    polyphony_ = std::clamp(voices, 1, std::max(1, slots_));
}

int VoiceMixer::SoundingVoices() const {
    int count = 0;
    // A fading voice still counts as sounding until its last faded sample is rendered.
    for (int i = 0; i < slots_; ++i) count += voices_[i].Now != State::Free;
    return count;
}

void VoiceMixer::NoteOn(int key, int velocity) {
    if (velocity <= 0) {
        NoteOff(key);
        return;
    }
    if (slots_ == 0 || key < 0 || key > 127) return;
    // A key struck again while it still sounds starts a new voice; the old one lets go, so that
    // its own note-off cannot end the new note.
    for (int i = 0; i < slots_; ++i) {
        Voice& v = voices_[i];
        // This releases even with the pedal down. The fading voice keeps its slot: at a polyphony
        // of 1, striking the same key again finds 1 < 1 false and takes that very voice, cutting
        // its fade short.
        if (v.Key == key && (v.Now == State::Held || v.Now == State::Sustained)) Release(v);
    }
    Voice* chosen = nullptr;
    int sounding = SoundingVoices();
    if (sounding < polyphony_) {
        for (int i = 0; i < slots_ && !chosen; ++i)
            if (voices_[i].Now == State::Free) chosen = &voices_[i];
    }
    if (!chosen) {
        // All the voices allowed are busy: the oldest is taken, at once.
        for (int i = 0; i < slots_; ++i) {
            Voice& v = voices_[i];
            if (v.Now != State::Free && (!chosen || v.Started < chosen->Started)) chosen = &v;
        }
    }
    if (!chosen) return;
    chosen->Now = State::Held;
    chosen->Key = key;
    chosen->Gain = VelocityGain(velocity);
    chosen->SinceRelease = 0;
    chosen->Started = ++noteCount_;
    chosen->Source->Restart(key);
}

void VoiceMixer::NoteOff(int key) {
    for (int i = 0; i < slots_; ++i) {
        Voice& v = voices_[i];
        // Only Held voices match, so a voice left to the pedal or already fading is not touched by
        // a repeated note-off.
        if (v.Now != State::Held || v.Key != key) continue;
        if (sustain_)
            v.Now = State::Sustained;
        else
            Release(v);
    }
}

void VoiceMixer::Sustain(bool down) {
    sustain_ = down;
    if (down) return;
    for (int i = 0; i < slots_; ++i)
        if (voices_[i].Now == State::Sustained) Release(voices_[i]);
}

void VoiceMixer::ReleaseAll() {
    for (int i = 0; i < slots_; ++i) {
        State s = voices_[i].Now;
        // Voices already fading are skipped because Release zeroes SinceRelease, which would jump
        // them back to full level.
        if (s == State::Held || s == State::Sustained) Release(voices_[i]);
    }
}

void VoiceMixer::Silence() {
    for (int i = 0; i < slots_; ++i) voices_[i].Now = State::Free;
}

void VoiceMixer::Release(Voice& voice) {
    voice.Now = State::Releasing;
    voice.SinceRelease = 0;
}

void VoiceMixer::HandleMidi(const std::uint8_t* message, int size) {
    if (size < 1) return;
    // The mask drops the channel: 0x93 becomes 0x90.
    int kind = message[0] & 0xF0;
    if (kind == 0x90 && size >= 3) {
        NoteOn(message[1] & 0x7F, message[2] & 0x7F);
    } else if (kind == 0x80 && size >= 2) {
        NoteOff(message[1] & 0x7F);
    } else if (kind == 0xB0 && size >= 3) {
        int controller = message[1] & 0x7F;
        if (controller == 64) Sustain((message[2] & 0x7F) >= 64);
        if (controller == 120) Silence();
        if (controller == 123) ReleaseAll();
    }
}

void VoiceMixer::Render(std::int16_t* out, int count) {
    while (count > 0) {
        // Chunks keep within the kChunk-sized buffers: a count of 600 renders as 256, 256 and 88.
        int n = std::min(count, kChunk);
        RenderChunk(out, n);
        out += n;
        count -= n;
    }
}

void VoiceMixer::RenderChunk(std::int16_t* out, int count) {
    std::fill_n(sum_.begin(), count, 0.0);
    for (int i = 0; i < slots_; ++i) {
        Voice& v = voices_[i];
        if (v.Now == State::Free) continue;
        v.Source->Render(dump_, voiceSamples_.data(), count);
        if (v.Now != State::Releasing) {
            for (int s = 0; s < count; ++s) sum_[s] += voiceSamples_[s] * v.Gain;
            continue;
        }
        // A fade can span chunks: in chunks of 64 it takes 64, 64, 64 and 28 samples, while a
        // chunk of 256 fades 220 and the other 36 add nothing.
        int fading = std::min(count, kFadeSamples - v.SinceRelease);
        for (int s = 0; s < fading; ++s)
            sum_[s] += voiceSamples_[s] * v.Gain * FadeGain(v.SinceRelease + s);
        v.SinceRelease += fading;
        if (v.SinceRelease >= kFadeSamples) v.Now = State::Free;
    }
    // Limiting waits until all voices are summed, so 30000 + 10000 - 20000 gives 20000 rather than
    // clipping midway.
    for (int s = 0; s < count; ++s) out[s] = LimitToLevel(sum_[s]);
}

}  // namespace corvane::voices

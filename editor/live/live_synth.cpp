// The live synthesiser: events in through queues, the voices mixed on the audio thread.
#include "editor/live/live_synth.h"

#include <algorithm>

namespace corvane::live {
namespace {

// Passes events and sounds to the audio thread and brings played events and finished sounds back,
// so that Render itself deletes nothing. Play, PlayFromMidi, SetDump and SendSounds queue events;
// Render first applies what is queued, then mixes, then returns the sounds no voice reads. A
// KeySounds goes from the sender to current_, to retiring_, to givenBack_, and Collect frees it.
template <std::size_t... I>
std::array<SoundsVoice, sizeof...(I)> MakeSlots(const KeySounds* const* current,
                                                std::index_sequence<I...>) {
    // SoundsVoice has no default constructor, so the pack builds one voice per index; the index
    // itself is discarded.
    return {((void)I, SoundsVoice(current))...};
}

std::array<voices::VoiceSource*, kLiveVoices> Pointers(std::array<SoundsVoice, kLiveVoices>& s) {
    std::array<voices::VoiceSource*, kLiveVoices> out{};
    for (int i = 0; i < kLiveVoices; ++i) out[i] = &s[i];
    return out;
}

}  // namespace

// The slots hold the address of current_, so they see each later change, and the mixer holds the
// addresses of the slots: a LiveSynth has to stay where it was made.
LiveSynth::LiveSynth()
    : slots_(MakeSlots(&current_, std::make_index_sequence<kLiveVoices>())),
      mixer_(Pointers(slots_)) {}

LiveSynth::~LiveSynth() {
    Collect(nullptr);
    delete current_;
    for (KeySounds* sounds : retiring_) delete sounds;
}

bool LiveSynth::Play(const std::uint8_t* message, int size) {
    Event event;
    event.Size = std::uint8_t(std::clamp(size, 0, 3));
    std::copy_n(message, event.Size, event.Bytes.begin());
    if (fromEditor_.Push(event)) return true;
    lost_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

// A port out of range is counted as lost, just like a full queue. Each port has its own queue, so
// order is kept within a port but not between ports.
bool LiveSynth::PlayFromMidi(int port, const std::uint8_t* message, int size) {
    Event event;
    event.Size = std::uint8_t(std::clamp(size, 0, 3));
    std::copy_n(message, event.Size, event.Bytes.begin());
    if (port >= 0 && port < kMidiPorts && fromMidi_[port].Push(event)) return true;
    lost_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

// Ownership passes only on true; on false the caller still holds the sounds and can try again
// later.
bool LiveSynth::SendSounds(std::unique_ptr<KeySounds>& sounds) {
    Collect(nullptr);
    if (soundsInFlight_ >= kMaxSoundsInFlight) return false;
    Event event;
    event.What = Kind::Sounds;
    event.Sounds = sounds.get();
    if (!fromEditor_.Push(event)) return false;
    sounds.release();
    ++soundsInFlight_;
    return true;
}

void LiveSynth::SetDump(int dump) {
    Event event;
    event.What = Kind::Dump;
    event.Dump = dump;
    if (!fromEditor_.Push(event)) lost_.fetch_add(1, std::memory_order_relaxed);
}

// With played null the played events are still taken off the queue, and dropped.
void LiveSynth::Collect(std::vector<TimedMidi>* played) {
    KeySounds* sounds = nullptr;
    while (givenBack_.Pop(sounds)) {
        delete sounds;
        --soundsInFlight_;
    }
    TimedMidi event;
    while (played_.Pop(event))
        if (played) played->push_back(event);
}

void LiveSynth::Apply(const Event& event) {
    switch (event.What) {
        case Kind::Midi: {
            mixer_.HandleMidi(event.Bytes.data(), event.Size);
            TimedMidi heard;
            // Render moves position_ on only after taking events, so this is the first sample of
            // the block: with position_ at 256 and 128 frames, the events get 256 and the next
            // block's 384.
            heard.Sample = position_.load(std::memory_order_relaxed);
            heard.Bytes = event.Bytes;
            heard.Size = event.Size;
            if (!played_.Push(heard)) lost_.fetch_add(1, std::memory_order_relaxed);
            break;
        }
        case Kind::Dump:
            mixer_.SetDump(event.Dump);
            break;
        case Kind::Sounds:
            if (current_) {
                // In flight are at most kMaxSoundsInFlight, the current ones among them.
                for (KeySounds*& slot : retiring_)
                    if (!slot) {
                        slot = current_;
                        break;
                    }
            }
            current_ = event.Sounds;
            break;
    }
}

void LiveSynth::TakeEvents() {
    Event event;
    while (fromEditor_.Pop(event)) Apply(event);
    for (auto& queue : fromMidi_)
        while (queue.Pop(event)) Apply(event);
}

void LiveSynth::GiveBackUnplayed() {
    // A voice cut off before its samples ran out still points at its sounds; with nothing
    // sounding, those pointers are cleared so the sounds can go back.
    if (mixer_.SoundingVoices() == 0)
        for (SoundsVoice& voice : slots_) voice.LetGo();
    for (KeySounds*& sounds : retiring_) {
        if (!sounds) continue;
        const bool playing = std::any_of(slots_.begin(), slots_.end(), [&](const SoundsVoice& v) {
            return v.Playing() == sounds;
        });
        // If givenBack_ is full the slot keeps its sounds and the next block tries again.
        if (!playing && givenBack_.Push(sounds)) sounds = nullptr;
    }
}

void LiveSynth::Render(std::int16_t* out, int frames) {
    TakeEvents();
    position_.fetch_add(frames, std::memory_order_relaxed);
    mixer_.Render(out, frames);
    GiveBackUnplayed();
}

void LiveSynth::Render(float* out, int frames) {
    // Events are taken once, at the start of the block, as the level render takes them.
    TakeEvents();
    position_.fetch_add(frames, std::memory_order_relaxed);
    // levels_ is filled with at most kBlock samples at a time, so a longer block is mixed in
    // pieces.
    while (frames > 0) {
        const int n = std::min(frames, kBlock);
        mixer_.Render(levels_.data(), n);
        for (int i = 0; i < n; ++i) out[i] = voices::LevelToFloat(levels_[i]);
        out += n;
        frames -= n;
    }
    GiveBackUnplayed();
}

}  // namespace corvane::live

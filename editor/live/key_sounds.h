// What a voice plays: the patch transposed to its key, streamed by the engine from the first
// sample for as long as the note is held.
//
// This is the one place where voices get their samples: a set of engine streams, one for each
// voice slot, prepared off the audio thread and started over at the key of each note.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "editor/model/key_rule.h"
#include "editor/model/patch.h"
#include "engine_voice/stream_voice.h"
#include "voices/voice_mixer.h"
#include "voices/voice_source.h"

namespace corvane::live {

inline constexpr int kKeys = kHighestKey + 1;
inline constexpr int kSoundSlots = voices::kDefaultVoices;

// The voices of one patch: a prepared stream for each slot; never changed once made but by the
// slot's own voice playing it.
struct KeySounds {
    int DumpCount = 0;  // the patch's File dumps
    // The dump (in the engine's order) of each cell holding a File dump; -1 for other cells.
    std::array<int, kCellCount> DumpOfCell{};
    // Why a key cannot be played (a following constant pushed out of its range); empty at a
    // key that plays.
    std::array<std::string, kKeys> Problem;
    std::array<std::unique_ptr<StreamVoice>, kSoundSlots> Voices;
};

// Prepares a stream of the patch for every voice slot. Null, with the reason, when the patch
// cannot be rendered at all (or cancel was set).
std::unique_ptr<KeySounds> PrepareKeySounds(const Patch& cells, std::string& why,
                                            const std::atomic<bool>* cancel = nullptr);

// One voice slot playing the voice of its slot in the sounds that *current points to when a
// note starts; a note keeps the sounds it started with, so an edited patch plays from the next
// note on.
class SoundsVoice : public voices::VoiceSource {
  public:
    SoundsVoice(const KeySounds* const* current, int slot) : current_(current), slot_(slot) {}
    void Restart(int key) override;
    void Render(int dump, std::int16_t* out, int count) override;
    // The sounds this voice still reads; null once let go.
    const KeySounds* Playing() const { return playing_; }
    void LetGo() { playing_ = nullptr; }

  private:
    const KeySounds* const* current_;
    int slot_ = 0;
    const KeySounds* playing_ = nullptr;
};

}  // namespace corvane::live

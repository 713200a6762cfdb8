// What a voice plays: the patch transposed to its key, rendered by the engine from the first
// sample.
//
// This is the one place where voices get their samples. For now each key is rendered ahead by
// the engine's memory render, off the audio thread, and played from memory; a streaming engine
// voice, reset to its key at the note-on, takes the place of KeySounds and SoundsVoice here and
// nothing else changes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/model/key_rule.h"
#include "editor/model/patch.h"
#include "voices/voice_source.h"

namespace corvane::live {

inline constexpr int kKeys = kHighestKey + 1;

// The sounds of some keys of one patch; never changed once made.
struct KeySounds {
    int DumpCount = 0;  // the patch's File dumps
    // The dump (in the engine's order) of each cell holding a File dump; -1 for other cells.
    std::array<int, kCellCount> DumpOfCell{};
    // Samples[key][dump]; empty for a key not rendered or one the patch cannot be played at.
    std::array<std::vector<std::vector<std::int16_t>>, kKeys> Samples;
    // Why a key cannot be played: a following constant pushed out of its range.
    std::array<std::string, kKeys> Problem;
};

struct KeyLength {
    int Key = 0;
    std::int32_t Samples = 0;
};

// Renders the patch at each key for as many samples as asked, on several threads. Null, with
// the reason, when the patch cannot be rendered at all; a key it cannot be played at is left
// empty with its Problem.
std::unique_ptr<KeySounds> RenderKeySounds(const Patch& cells, const std::vector<KeyLength>& keys,
                                           std::string& why,
                                           const std::atomic<bool>* cancel = nullptr);

// One voice slot playing from the sounds that *current points to when a note starts; a note
// keeps the sounds it started with, so an edited patch plays from the next note on.
class SoundsVoice : public voices::VoiceSource {
  public:
    explicit SoundsVoice(const KeySounds* const* current) : current_(current) {}
    void Restart(int key) override;
    void Render(int dump, std::int16_t* out, int count) override;
    // The sounds this voice still reads; null once it has played them out.
    const KeySounds* Playing() const { return playing_; }
    void LetGo() { playing_ = nullptr; }

  private:
    const KeySounds* const* current_;
    const KeySounds* playing_ = nullptr;
    int key_ = 0;
    std::size_t position_ = 0;
};

}  // namespace corvane::live

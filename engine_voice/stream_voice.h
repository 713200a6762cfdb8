// A patch played in voices: the engine's stream of its description, started over at the key of
// each note by the model's key rule, so that every note is the exact render of the transposed
// patch from its first sample, for as long as the note is held.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "editor/model/key_rule.h"
#include "editor/model/patch.h"
#include "engine_stream.h"
#include "voice_source.h"

namespace corvane {

// What every voice of a patch is prepared from: the description at the reference key, the set
// levels that follow the key (kLevelsPerKey a key, from the key rule) and the keys the patch
// can be played at (those the key rule pushes no following level out of its range at).
struct StreamPatch {
    std::string Description;
    StreamOptions Options;
    std::array<bool, kHighestKey + 1> Playable{};
    int DumpCount = 0;
};

// Null, saying why, for a patch the description writer refuses. Off the audio thread.
std::optional<StreamPatch> MakeStreamPatch(const Patch& cells, std::string& why);

class StreamVoice final : public voices::VoiceSource {
  public:
    // Makes the voice's stream ready for patch; false, saying why, when the engine refuses it.
    // Off the audio thread. Until then, and after a failure, the voice is silent.
    bool Prepare(const StreamPatch& patch, std::string& why);

    // On the audio thread: start at key (silent at a key the patch cannot be played at), and
    // the next samples of File dump `dump` (silent for a dump the patch lacks).
    void Restart(int key) override;
    void Render(int dump, std::int16_t* out, int count) override;

  private:
    EngineStream stream_;
    std::array<bool, kHighestKey + 1> playable_{};
    bool sounding_ = false;
    std::array<std::int16_t*, 10> dumps_{};  // the one dump asked for, the others skipped
};

}  // namespace corvane

// A project made ready to play: read from its bytes and key rule, a stream of the engine
// prepared for every voice slot.
//
// Each note is the engine's stream of the patch, started over at the note's key: the exact
// render of the transposed patch from its first sample, for as long as the note is held.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/key_rule.h"
#include "stream_voice.h"
#include "voice_mixer.h"
#include "voice_source.h"

namespace corvane::plugin {

inline constexpr int kKeyCount = kHighestKey + 1;
// Project files are a few kilobytes; anything far beyond is not one.
inline constexpr std::size_t kMaxProjectBytes = 1 << 20;

// The reference key and each cell's choice as a line of text, for a host's session:
// "reference 60 choices 0 0 1 2 0 0 0 0 0 0".
std::string KeySettingsText(const KeySettings& settings);
std::optional<KeySettings> ParseKeySettingsText(std::string_view text);

// What a project is played from: its bytes, the key rule it was saved with (none: the rule the
// project itself holds) and, for the user's sake, where it came from.
struct ProjectSource {
    std::string Path;
    std::string Bytes;
    std::optional<KeySettings> Keys;
};

// Reads a project file's bytes; false, saying why, when it cannot be read.
bool ReadProjectSource(const std::string& path, ProjectSource& source, std::string& why);

struct PreparedProject {
    ProjectSource Source;  // with Keys filled in
    int Reference = kDefaultReferenceKey;
    int DumpCount = 0;
    // One voice for each slot, each with a stream of its own.
    std::array<std::unique_ptr<StreamVoice>, voices::kMaxVoices> Voices;
};

// Prepares a stream of the project for every voice slot. Null, saying why (with the project's
// path), when the bytes are no project or the patch cannot be rendered.
std::unique_ptr<PreparedProject> PrepareProject(const ProjectSource& source, std::string& why);

// Plays the voice of its slot in the current prepared project. The project and the key shift
// are the plug-in's, read when a note starts.
class PreparedVoice : public voices::VoiceSource {
  public:
    // current: the project now playing (may be null: silence). reference: the key that plays
    // the project as saved (0: the project's own reference key).
    PreparedVoice(const PreparedProject* const* current, const int* reference, int slot)
        : current_(current), reference_(reference), slot_(slot) {}
    void Restart(int key) override;
    void Render(int dump, std::int16_t* out, int count) override;

  private:
    const PreparedProject* const* current_;
    const int* reference_;
    int slot_;
    StreamVoice* playing_ = nullptr;
};

}  // namespace corvane::plugin

// A project made ready to play: read from its bytes and key rule, and every key rendered ahead.
//
// This is the plug-in's temporary voice source: each key's sound is the engine's memory render
// of the transposed patch, made off the audio thread when the project loads and played from
// memory, up to kPreparedSamples a key. A streaming engine voice replaces PreparedProject and
// PreparedVoice, behind the same voices::VoiceSource.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/key_rule.h"
#include "voice_source.h"

namespace corvane::plugin {

// How long each key sounds at most: three seconds.
inline constexpr std::int32_t kPreparedSamples = 3 * 44100;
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
    // Samples[key][dump]: empty for a key the project cannot be played at.
    std::array<std::vector<std::vector<std::int16_t>>, kKeyCount> Samples;
};

// Renders every key of the project. Null, saying why (with the project's path), when the bytes
// are no project or the patch cannot be rendered.
std::unique_ptr<PreparedProject> PrepareProject(const ProjectSource& source, std::string& why);

// Plays one key of the current prepared project from memory. The project and the key shift
// are the plug-in's, read when a note starts.
class PreparedVoice : public voices::VoiceSource {
  public:
    // current: the project now playing (may be null: silence). reference: the key that plays
    // the project as saved (0: the project's own reference key).
    PreparedVoice(const PreparedProject* const* current, const int* reference)
        : current_(current), reference_(reference) {}
    void Restart(int key) override;
    void Render(int dump, std::int16_t* out, int count) override;

  private:
    const PreparedProject* const* current_;
    const int* reference_;
    const PreparedProject* playing_ = nullptr;
    int key_ = -1;
    std::int32_t position_ = 0;
};

}  // namespace corvane::plugin

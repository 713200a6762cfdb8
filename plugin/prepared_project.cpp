// A project made ready to play: read from its bytes and key rule, a stream for every voice slot.
#include "prepared_project.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "editor/model/key_file.h"
#include "editor/model/project_file.h"

namespace corvane::plugin {

// Turns project bytes and a key rule into streams that are ready to play. ReadProjectSource
// collects both from disk, PrepareProject decodes them and prepares a stream for each voice slot,
// and PreparedVoice picks its slot's stream when a note starts. Decoding and preparing happen
// before a project is handed over, so a note only restarts a stream. The key rule also has a text
// form, whose writer and parser must change together because sessions store it.
std::string KeySettingsText(const KeySettings& settings) {
    std::string text = "reference " + std::to_string(settings.Reference) + " choices";
    for (KeyChoice choice : settings.Choices) text += " " + std::to_string(int(choice));
    return text;
}

// Takes exactly the form the writer produces: both words, a valid reference key and one number
// from 0 to 2 for each choice. Too few values or anything left over makes the whole text invalid,
// so no half-read rule gets out.
std::optional<KeySettings> ParseKeySettingsText(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string word;
    KeySettings settings;
    if (!(in >> word) || word != "reference" || !(in >> settings.Reference) ||
        !IsKey(settings.Reference) || !(in >> word) || word != "choices")
        return std::nullopt;
    for (KeyChoice& choice : settings.Choices) {
        int value = 0;
        if (!(in >> value) || value < 0 || value > 2) return std::nullopt;
        choice = KeyChoice(value);
    }
    if (in >> word) return std::nullopt;
    return settings;
}

bool ReadProjectSource(const std::string& path, ProjectSource& source, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open project " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string bytes;
    char buffer[4096];
    // The last read usually comes up short and fails, yet its bytes count: a file of 5000 bytes
    // gives 4096, then 904, then none. The limit is tested as the data grows, so an oversized file
    // is not read to its end.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, std::size_t(in.gcount()));
        if (bytes.size() > kMaxProjectBytes) {
            why = "project " + path + " is not a project file (larger than 1 MB)";
            return false;
        }
    }
    if (in.bad()) {
        why = "cannot read project " + path;
        return false;
    }
    source.Path = path;
    source.Bytes = std::move(bytes);
    source.Keys.reset();
    // The key rule lives in its own file beside the project; the session keeps it with the
    // project's bytes, so it is read now, while the path still means something. A key file
    // that cannot be read leaves the default rule, as the editor does.
    Patch cells;
    // Bytes that do not decode still count as read, without a key rule; PrepareProject decodes
    // them again and reports the reason.
    if (DecodeProject(source.Bytes, cells, nullptr) == FileResult::Done) {
        ReadKeyFile(path, cells);
        source.Keys = KeySettingsOf(cells);
    }
    return true;
}

std::unique_ptr<PreparedProject> PrepareProject(const ProjectSource& source, std::string& why) {
    const std::string name = source.Path.empty() ? "the session's project" : source.Path;
    Patch cells;
    std::string decodeWhy;
    if (DecodeProject(source.Bytes, cells, &decodeWhy) != FileResult::Done) {
        why = "cannot read project " + name + ": " + decodeWhy;
        return nullptr;
    }
    auto prepared = std::make_unique<PreparedProject>();
    prepared->Source = source;
    if (source.Keys) ApplyKeySettings(cells, *source.Keys);
    // Read back from the cells, so the kept source names the rule in force even when none was
    // given.
    prepared->Source.Keys = KeySettingsOf(cells);
    prepared->Reference = ReferenceKey(cells);

    std::string problem;
    const std::optional<StreamPatch> patch = MakeStreamPatch(cells, problem);
    if (!patch) {
        why = "cannot play project " + name + ": " + problem;
        return nullptr;
    }
    if (patch->DumpCount == 0) {
        why = "project " + name + " has no File dump to play";
        return nullptr;
    }
    prepared->DumpCount = patch->DumpCount;
    // Each slot needs its own stream, as several notes can sound at different positions at once.
    // If one fails, the whole project is dropped along with the streams already made.
    for (auto& voice : prepared->Voices) {
        voice = std::make_unique<StreamVoice>();
        if (!voice->Prepare(*patch, problem)) {
            why = "cannot play project " + name + ": " + problem;
            return nullptr;
        }
    }
    return prepared;
}

void PreparedVoice::Restart(int key) {
    const PreparedProject* project = *current_;
    playing_ = project ? project->Voices[slot_].get() : nullptr;
    if (!playing_) return;
    // Shifts the key so that the chosen reference key plays the project as saved. With a chosen
    // reference of 48 and a project reference of 60, key 50 becomes 62; with 0, the key stays as
    // it is.
    playing_->Restart(*reference_ == 0 ? key : key - *reference_ + project->Reference);
}

// Stays with the stream found at the last Restart; without one it fills the block with zeros.
void PreparedVoice::Render(int dump, std::int16_t* out, int count) {
    if (playing_)
        playing_->Render(dump, out, count);
    else
        std::fill(out, out + count, std::int16_t(0));
}

}  // namespace corvane::plugin

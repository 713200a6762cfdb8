// A project made ready to play: read from its bytes and key rule, and every key rendered ahead.
#include "prepared_project.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "editor/model/key_file.h"
#include "editor/model/project_file.h"
#include "editor/preview/preview_render.h"

namespace corvane::plugin {

std::string KeySettingsText(const KeySettings& settings) {
    std::string text = "reference " + std::to_string(settings.Reference) + " choices";
    for (KeyChoice choice : settings.Choices) text += " " + std::to_string(int(choice));
    return text;
}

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
    prepared->Source.Keys = KeySettingsOf(cells);
    prepared->Reference = ReferenceKey(cells);

    // Every key at once on a few threads: the engine's renders share nothing.
    std::vector<std::string> problems(kKeyCount);
    std::atomic<int> next{0};
    auto work = [&] {
        for (int key = next++; key < kKeyCount; key = next++) {
            TransposedPatch played = TransposePatch(cells, key);
            if (!played.Ok()) continue;  // out of the inputs' range: the key stays silent
            PreviewRequest request;
            request.Cells = played.Cells;
            request.SampleCount = kPreparedSamples;
            request.SampleFileDirectory = "/";  // only named in the description
            PreviewResult result = RenderPreview(request, nullptr);
            if (!result.Ok) {
                problems[key] = result.Problem;
                continue;
            }
            for (auto& dump : result.Render.dumps)
                prepared->Samples[key].push_back(std::move(dump.samples));
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();

    for (int key = 0; key < kKeyCount; ++key) {
        prepared->DumpCount = std::max(prepared->DumpCount, int(prepared->Samples[key].size()));
        if (!problems[key].empty()) {
            why = "cannot play project " + name + ": " + problems[key];
            return nullptr;
        }
    }
    if (prepared->DumpCount == 0) {
        why = "project " + name + " has no File dump to play";
        return nullptr;
    }
    return prepared;
}

void PreparedVoice::Restart(int key) {
    playing_ = *current_;
    position_ = 0;
    key_ = -1;
    if (!playing_) return;
    int shifted = *reference_ == 0 ? key : key - *reference_ + playing_->Reference;
    if (shifted >= 0 && shifted < kKeyCount) key_ = shifted;
}

void PreparedVoice::Render(int dump, std::int16_t* out, int count) {
    const std::vector<std::int16_t>* samples = nullptr;
    if (playing_ && key_ >= 0 && dump >= 0 && dump < int(playing_->Samples[key_].size()))
        samples = &playing_->Samples[key_][dump];
    int copied = 0;
    if (samples && position_ < std::int32_t(samples->size())) {
        copied = std::min<std::int32_t>(count, std::int32_t(samples->size()) - position_);
        std::copy_n(samples->data() + position_, copied, out);
    }
    std::fill(out + copied, out + count, std::int16_t(0));
    // Once past the end it stays there, however long the note is held.
    position_ = copied < count ? std::numeric_limits<std::int32_t>::max() : position_ + copied;
}

}  // namespace corvane::plugin

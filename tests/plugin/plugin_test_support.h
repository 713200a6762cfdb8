// What the plug-in's tests expect: the engine's render of the transposed patch for a key, and the
// mix of several notes by the mixing rule.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/model/key_rule.h"
#include "editor/model/project_file.h"
#include "editor/preview/preview_render.h"
#include "mixing_rule.h"

namespace corvane::testing {

inline Patch ReadPatch(const std::string& path) {
    Patch cells;
    std::string why;
    if (ReadProjectFile(path, cells, &why) != FileResult::Done)
        throw std::runtime_error("cannot read " + path + ": " + why);
    return cells;
}

// The first count samples of dump at key, as the engine renders the transposed patch.
inline std::vector<std::int16_t> KeyRender(const Patch& cells, int key, int count, int dump = 0) {
    TransposedPatch played = TransposePatch(cells, key);
    if (!played.Ok()) return std::vector<std::int16_t>(count, 0);
    PreviewRequest request;
    request.Cells = played.Cells;
    request.SampleCount = count;
    request.SampleFileDirectory = "/";
    PreviewResult result = RenderPreview(request, nullptr);
    if (!result.Ok || dump >= int(result.Render.dumps.size()))
        throw std::runtime_error("cannot render key " + std::to_string(key) + ": " +
                                 result.Problem);
    std::vector<std::int16_t> samples = result.Render.dumps[dump].samples;
    samples.resize(count, 0);
    return samples;
}

struct PlayedNote {
    int Key = 60;
    std::uint32_t Start = 0;  // frame of the note-on
    int RenderedAs = 60;      // the key of the patch that sounds
};

// Notes at velocity 127 held to the end: their renders summed and limited, as floats.
inline std::vector<float> ExpectedMix(const Patch& cells, const std::vector<PlayedNote>& notes,
                                      std::uint32_t length) {
    std::vector<double> sum(length, 0.0);
    for (const PlayedNote& note : notes) {
        auto samples = KeyRender(cells, note.RenderedAs, int(length - note.Start));
        for (std::uint32_t i = note.Start; i < length; ++i) sum[i] += samples[i - note.Start];
    }
    std::vector<float> out(length);
    for (std::uint32_t i = 0; i < length; ++i)
        out[i] = voices::LevelToFloat(voices::LimitToLevel(sum[i]));
    return out;
}

// Index of the first sample where two signals differ, or -1.
inline long FirstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

}  // namespace corvane::testing

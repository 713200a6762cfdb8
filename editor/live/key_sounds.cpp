// What a voice plays: the patch transposed to its key, streamed by the engine.
#include "editor/live/key_sounds.h"

#include <algorithm>
#include <vector>

#include "editor/model/description_writer.h"

namespace corvane::live {

std::unique_ptr<KeySounds> PrepareKeySounds(const Patch& cells, std::string& why,
                                            const std::atomic<bool>* cancel) {
    std::optional<StreamPatch> patch = MakeStreamPatch(cells, why);
    if (!patch) return nullptr;
    auto sounds = std::make_unique<KeySounds>();
    sounds->DumpCount = patch->DumpCount;
    // The engine keeps its File dumps in module order.
    Patch numbered = cells;
    BuildDescription(numbered, 44100, "/");
    std::vector<std::pair<int, int>> dumps;  // module, cell
    for (int k = 0; k < kCellCount; ++k)
        if (numbered[k].TypeCode == kFileDump) dumps.push_back({numbered[k].DescriptionIndex, k});
    std::sort(dumps.begin(), dumps.end());
    sounds->DumpOfCell.fill(-1);
    for (std::size_t d = 0; d < dumps.size(); ++d) sounds->DumpOfCell[dumps[d].second] = int(d);
    for (int key = kLowestKey; key <= kHighestKey; ++key) {
        if (patch->Playable[key]) continue;
        TransposedPatch played = TransposePatch(cells, key);
        if (!played.OutOfRange.empty())
            sounds->Problem[key] = KeyProblemText(cells, played.OutOfRange.front(), key);
    }
    for (auto& voice : sounds->Voices) {
        if (cancel && *cancel) {
            why = "cancelled";
            return nullptr;
        }
        voice = std::make_unique<StreamVoice>();
        if (!voice->Prepare(*patch, why)) return nullptr;
    }
    return sounds;
}

void SoundsVoice::Restart(int key) {
    playing_ = *current_;
    if (playing_) playing_->Voices[slot_]->Restart(key);
}

void SoundsVoice::Render(int dump, std::int16_t* out, int count) {
    if (playing_)
        playing_->Voices[slot_]->Render(dump, out, count);
    else
        std::fill(out, out + count, std::int16_t(0));
}

}  // namespace corvane::live

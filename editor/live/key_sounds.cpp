// What a voice plays: the patch transposed to its key, rendered by the engine ahead of time.
#include "editor/live/key_sounds.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "editor/preview/preview_render.h"

namespace corvane::live {

std::unique_ptr<KeySounds> RenderKeySounds(const Patch& cells, const std::vector<KeyLength>& keys,
                                           std::string& why, const std::atomic<bool>* cancel) {
    auto sounds = std::make_unique<KeySounds>();
    for (const CellRecord& cell : cells) sounds->DumpCount += cell.TypeCode == kFileDump;
    sounds->DumpOfCell.fill(-1);
    std::once_flag dumpOrder;
    std::vector<std::string> failures(keys.size());
    std::atomic<std::size_t> next{0};
    // Each render is the engine's own, and renders share nothing: one per thread at a time.
    auto work = [&] {
        for (std::size_t i = next++; i < keys.size(); i = next++) {
            if (cancel && *cancel) return;
            const int key = keys[i].Key;
            TransposedPatch played = TransposePatch(cells, key);
            if (!played.Ok()) {
                sounds->Problem[key] = KeyProblemText(cells, played.OutOfRange.front(), key);
                continue;
            }
            PreviewRequest request;
            request.Cells = std::move(played.Cells);
            request.SampleCount = std::max<std::int32_t>(keys[i].Samples, 1);
            request.SampleFileDirectory = "/";  // only named in the description
            PreviewResult result = RenderPreview(request, cancel);
            if (!result.Ok) {
                failures[i] = result.Problem;
                continue;
            }
            // Every key has the patch's wiring, and so the same order of File dumps.
            std::call_once(dumpOrder, [&] { sounds->DumpOfCell = result.DumpOfCell; });
            for (auto& dump : result.Render.dumps)
                sounds->Samples[key].push_back(std::move(dump.samples));
        }
    };
    const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency() / 2, 1u, 6u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads && t < keys.size(); ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (const std::string& failure : failures)
        if (!failure.empty()) {
            why = failure;
            return nullptr;
        }
    if (cancel && *cancel) {
        why = "cancelled";
        return nullptr;
    }
    return sounds;
}

void SoundsVoice::Restart(int key) {
    playing_ = *current_;
    key_ = key;
    position_ = 0;
}

void SoundsVoice::Render(int dump, std::int16_t* out, int count) {
    const std::vector<std::int16_t>* samples = nullptr;
    if (playing_ && dump >= 0 && dump < int(playing_->Samples[key_].size()))
        samples = &playing_->Samples[key_][dump];
    std::size_t copied = 0;
    if (samples && position_ < samples->size()) {
        copied = std::min<std::size_t>(std::size_t(count), samples->size() - position_);
        std::copy_n(samples->data() + position_, copied, out);
        position_ += copied;
    }
    std::fill(out + copied, out + count, std::int16_t(0));
    // Played out: the sounds are no longer needed by this voice.
    if (copied < std::size_t(count)) playing_ = nullptr;
}

}  // namespace corvane::live

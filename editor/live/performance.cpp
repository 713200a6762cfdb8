// A performance rendered exactly, with the same voices and mix as live playing.
#include "editor/live/performance.h"

#include <algorithm>
#include <array>
#include <map>

#include "editor/live/key_sounds.h"
#include "voices/voice_mixer.h"

namespace corvane::live {
namespace {

// Plays nothing, and notes how far each note played: how long each key's render must be.
class MeasuringVoice : public voices::VoiceSource {
  public:
    explicit MeasuringVoice(std::array<std::int64_t, kKeys>& lengths) : lengths_(lengths) {}
    void Restart(int key) override {
        key_ = key;
        played_ = 0;
    }
    void Render(int, std::int16_t* out, int count) override {
        // The mixer still receives a fully written buffer, of silence.
        std::fill_n(out, count, std::int16_t(0));
        played_ += count;
        // The longest playing counts: a key heard for 1000 samples and later for 400 keeps 1000.
        // Before the first Restart key_ is -1, and nothing is recorded.
        if (key_ >= 0) lengths_[key_] = std::max(lengths_[key_], played_);
    }

  private:
    std::array<std::int64_t, kKeys>& lengths_;
    int key_ = -1;
    std::int64_t played_ = 0;
};

// Runs the performance through a mixer on the given voices, rendering into out (may be null).
void Perform(std::span<voices::VoiceSource* const> sources, const MidiPerformance& performance,
             int dump, std::int64_t length, std::vector<std::int16_t>* out) {
    // A new mixer for each run, so the measuring run and the audible ones start from the same
    // state.
    voices::VoiceMixer mixer(sources);
    mixer.SetDump(dump);
    std::vector<std::int16_t> scratch;
    std::int64_t at = 0;
    auto renderTo = [&](std::int64_t end) {
        while (at < end) {
            // At most 65536 samples at a time, which fits an int and bounds scratch: 150000
            // samples go as 65536, 65536 and 18928.
            const int n = int(std::min<std::int64_t>(end - at, 1 << 16));
            if (out) {
                mixer.Render(out->data() + at, n);
            } else {
                scratch.resize(std::size_t(n));
                mixer.Render(scratch.data(), n);
            }
            at += n;
        }
    };
    for (const TimedMidi& event : performance.Events) {
        // Everything before the event is rendered first, so the message takes effect exactly at
        // its sample. Events on the same sample render nothing between them.
        renderTo(std::min(event.Sample, length));
        mixer.HandleMidi(event.Bytes.data(), event.Size);
    }
    renderTo(std::min(performance.EndSample, length));
    mixer.Sustain(false);
    mixer.ReleaseAll();
    renderTo(length);
}

}  // namespace

// Works in two stages. A silent run finds how long each key is needed, and RenderKeySounds renders
// just those keys to those lengths; then the events are played once more for each dump with the
// real sounds.
PerformanceResult RenderPerformance(const Patch& cells, const MidiPerformance& performance) {
    PerformanceResult result;
    // An event may lie past EndSample: with EndSample 1000 and a last event at 1200, the end is
    // 1200.
    std::int64_t end = performance.EndSample;
    for (const TimedMidi& event : performance.Events) end = std::max(end, event.Sample);
    const std::int64_t length = end + voices::kFadeSamples;
    // The fade counts towards the limit. The limit, 158760000 samples, also keeps the lengths
    // within the 32 bits they are cast to below.
    if (length > kMaxPerformanceSamples) {
        result.Problem = "the performance lasts longer than an hour";
        return result;
    }

    // How long each key sounds, from the voices' own allocation and fades.
    std::array<std::int64_t, kKeys> lengths{};
    // The copies all refer to the one lengths array, so it collects the maximum over all voices.
    std::vector<MeasuringVoice> measuring(voices::kDefaultVoices, MeasuringVoice(lengths));
    std::vector<voices::VoiceSource*> sources;
    // Pointers into the vector: it must not grow from here on.
    for (auto& voice : measuring) sources.push_back(&voice);
    Perform(sources, performance, 0, length, nullptr);

    std::vector<KeyLength> keys;
    for (int key = 0; key < kKeys; ++key)
        if (lengths[key] > 0) keys.push_back({key, std::int32_t(lengths[key])});
    std::string why;
    std::unique_ptr<KeySounds> sounds = RenderKeySounds(cells, keys, why);
    if (!sounds) {
        result.Problem = why;
        return result;
    }
    for (const KeyLength& key : keys)
        if (!sounds->Problem[key.Key].empty()) {
            // One key that cannot be rendered fails the whole performance rather than leaving its
            // notes out.
            result.Problem = sounds->Problem[key.Key];
            return result;
        }

    const KeySounds* current = sounds.get();
    // The voices hold the address of current, so current and sounds must outlive them.
    std::vector<SoundsVoice> voices(voices::kDefaultVoices, SoundsVoice(&current));
    sources.clear();
    for (auto& voice : voices) sources.push_back(&voice);
    // Turns DumpOfCell round, from dump to cell; -1 marks a dump no cell has claimed.
    result.DumpCells.assign(std::size_t(sounds->DumpCount), -1);
    for (int k = 0; k < kCellCount; ++k)
        if (sounds->DumpOfCell[k] >= 0) result.DumpCells[std::size_t(sounds->DumpOfCell[k])] = k;
    for (int dump = 0; dump < sounds->DumpCount; ++dump) {
        std::vector<std::int16_t>& samples = result.Dumps.emplace_back(std::size_t(length));
        // The same voices serve every dump, so they drop what the previous run left them playing.
        for (auto& voice : voices) voice.LetGo();
        Perform(sources, performance, dump, length, &samples);
    }
    result.Ok = true;
    return result;
}

}  // namespace corvane::live

// The live synthesiser's sound, through RtAudio.
#include "editor/live/audio_output.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "editor/live/live_synth.h"

namespace corvane::live {
namespace {

// Opens a stereo float stream on the first sound server that accepts one and lets the synth fill
// each block. Start walks kServers in table order, collects a reason for each failure and keeps a
// stream only once it has started. From then on the server calls Callback, which renders mono into
// scratch_ and copies it to both channels. A running stream reads synth_, so Start calls Stop
// before changing it, and the destructor stops before the members go.
constexpr unsigned kSampleRate = 44100;
constexpr unsigned kChannels = 2;  // the mono mix on both, as every desktop expects a pair

// Name is matched against $CORVANE_AUDIO and kept in server_; Shown is for messages.
struct Server {
    RtAudio::Api Api;
    const char* Name;
    const char* Shown;
};
constexpr Server kServers[] = {{RtAudio::UNIX_JACK, "jack", "JACK"},
                               {RtAudio::LINUX_PULSE, "pulse", "PulseAudio"},
                               {RtAudio::LINUX_ALSA, "alsa", "ALSA"}};

}  // namespace

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput() {
    Stop();
}

bool AudioOutput::Running() const {
    return audio_ && audio_->isStreamRunning();
}

int AudioOutput::Callback(void* output, void*, unsigned frames, double, unsigned status,
                          void* self) {
    auto* me = static_cast<AudioOutput*>(self);
    if (status & RTAUDIO_OUTPUT_UNDERFLOW) me->underruns_.fetch_add(1, std::memory_order_relaxed);
    auto* out = static_cast<float*>(output);
    // A block may be larger than scratch_, so it is rendered in pieces: 10000 frames take 4096,
    // 4096 and 1808.
    while (frames > 0) {
        const unsigned n = std::min<unsigned>(frames, kScratch);
        me->synth_->Render(me->scratch_, int(n));
        for (unsigned i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = me->scratch_[i];
        out += 2 * n;
        frames -= n;
    }
    return 0;
}

bool AudioOutput::Start(LiveSynth& synth, unsigned bufferFrames, std::string& why) {
    Stop();
    synth_ = &synth;
    const char* chosen = std::getenv("CORVANE_AUDIO");
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    std::string tried;
    for (const Server& server : kServers) {
        // An empty $CORVANE_AUDIO counts as unset; otherwise the name must match exactly.
        if (chosen && *chosen && server.Name != std::string(chosen)) continue;
        if (std::find(compiled.begin(), compiled.end(), server.Api) == compiled.end()) continue;
        try {
            auto audio = std::make_unique<RtAudio>(server.Api);
            audio->showWarnings(false);
            if (audio->getDeviceCount() == 0) {
                tried += std::string(tried.empty() ? "" : "; ") + server.Shown + ": no device";
                continue;
            }
            RtAudio::StreamParameters parameters;
            parameters.deviceId = audio->getDefaultOutputDevice();
            // JACK's devices are its clients: the sound card is "system", whichever client
            // happens to come first.
            if (server.Api == RtAudio::UNIX_JACK)
                for (unsigned d = 0; d < audio->getDeviceCount(); ++d)
                    if (audio->getDeviceInfo(d).name == "system") parameters.deviceId = d;
            parameters.nChannels = kChannels;
            RtAudio::StreamOptions options;
            options.streamName = "CORVEDIT";
            options.flags = RTAUDIO_MINIMIZE_LATENCY;
            // openStream may change frames to the size it really uses, so frames_ is set from it
            // and not from bufferFrames.
            unsigned frames = bufferFrames;
            audio->openStream(&parameters, nullptr, RTAUDIO_FLOAT32, kSampleRate, &frames,
                              &AudioOutput::Callback, this, &options);
            audio->startStream();
            // Kept only after startStream succeeds: when either call throws, the local object is
            // destroyed and the next server is tried. Callback may already be running here, so it
            // must not rely on audio_, server_ or frames_.
            audio_ = std::move(audio);
            server_ = server.Name;
            frames_ = frames;
            return true;
        } catch (const RtAudioError& error) {
            tried +=
                std::string(tried.empty() ? "" : "; ") + server.Shown + ": " + error.getMessage();
        }
    }
    // tried is empty when no server got as far as being opened, as when $CORVANE_AUDIO holds an
    // unknown name.
    why = tried.empty() ? std::string("no sound server named ") + (chosen ? chosen : "") : tried;
    return false;
}

void AudioOutput::Stop() {
    if (!audio_) return;
    // An error while stopping is dropped so that audio_ is reset all the same and the destructor
    // does not throw.
    try {
        if (audio_->isStreamRunning()) audio_->stopStream();
        if (audio_->isStreamOpen()) audio_->closeStream();
    } catch (const RtAudioError&) {
    }
    audio_.reset();
}

std::string AudioOutput::Description() const {
    if (!audio_) return "no sound output";
    std::string shown = server_;
    for (const Server& server : kServers)
        if (server.Name == server_) shown = server.Shown;
    char text[96];
    // The time is that of one block: 128 frames give 1000 * 128 / 44100, shown as 2.9 ms.
    std::snprintf(text, sizeof text, "%s, %u samples a block (%.1f ms)", shown.c_str(), frames_,
                  1000.0 * frames_ / kSampleRate);
    return text;
}

}  // namespace corvane::live

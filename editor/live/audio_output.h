// The live synthesiser's sound: the sound server's own callback renders each block.
//
// Opened through RtAudio, trying JACK when a server runs at 44100 Hz (the lowest latency, and
// the graph the MIDI ports share), then PulseAudio (the server of a plain Debian desktop, or
// PipeWire's stand-in for it), then ALSA's default device. $CORVANE_AUDIO (jack, pulse or
// alsa) names one to use alone.
#pragma once

#include <atomic>
#include <memory>
#include <string>

class RtAudio;

namespace corvane::live {

class LiveSynth;

inline constexpr unsigned kDefaultBufferFrames = 128;

class AudioOutput {
  public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Starts calling synth.Render from the server's thread; false, saying why, when no
    // output could be opened. synth outlives the output or Stop.
    bool Start(LiveSynth& synth, unsigned bufferFrames, std::string& why);
    void Stop();
    bool Running() const;

    // "JACK, 128 samples a block (2.9 ms)"
    std::string Description() const;
    // The sound server's name, as $CORVANE_AUDIO spells it.
    std::string ServerName() const { return server_; }
    unsigned BufferFrames() const { return frames_; }
    long Underruns() const { return underruns_.load(std::memory_order_relaxed); }

  private:
    static int Callback(void* output, void* input, unsigned frames, double time, unsigned status,
                        void* self);

    std::unique_ptr<RtAudio> audio_;
    LiveSynth* synth_ = nullptr;
    std::string server_;
    unsigned frames_ = 0;
    std::atomic<long> underruns_{0};
    static constexpr int kScratch = 4096;
    float scratch_[kScratch] = {};
};

}  // namespace corvane::live

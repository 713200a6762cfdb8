// The voice mix at the host's sample rate: the 44100 Hz mix passed through unchanged, or
// resampled by libsamplerate.
#pragma once

#include <cstdint>
#include <vector>

#include "voice_mixer.h"

typedef struct SRC_STATE_tag SRC_STATE;

namespace corvane::plugin {

class MixAtRate {
  public:
    // Everything is made here; Render allocates nothing.
    MixAtRate(voices::VoiceMixer& mixer, double hostRate);
    ~MixAtRate();
    MixAtRate(const MixAtRate&) = delete;
    MixAtRate& operator=(const MixAtRate&) = delete;

    bool Ok() const { return exact_ || state_ != nullptr; }
    bool Exact() const { return exact_; }
    // The next count frames at the host's rate, full scale 1.0, times gain.
    void Render(float* out, int count, float gain);

  private:
    static long Pull(void* self, float** data);
    static constexpr int kPiece = 64;  // mix samples handed to the resampler at a time

    voices::VoiceMixer& mixer_;
    bool exact_;
    double ratio_;
    SRC_STATE* state_ = nullptr;
    std::vector<std::int16_t> levels_;
    std::vector<float> piece_;
};

}  // namespace corvane::plugin

// The voice mix at the host's sample rate: the 44100 Hz mix passed through unchanged, or
// resampled by libsamplerate.
#include "resampler.h"

#include <samplerate.h>

#include <algorithm>

namespace corvane::plugin {

namespace {
constexpr int kLevelBlock = 1024;
}

MixAtRate::MixAtRate(voices::VoiceMixer& mixer, double hostRate)
    : mixer_(mixer),
      exact_(hostRate == voices::kSampleRate),
      ratio_(hostRate / voices::kSampleRate),
      levels_(kLevelBlock),
      piece_(kPiece) {
    if (exact_) return;
    int error = 0;
    // The medium sinc converter: flat to 90 % of the band and about 97 dB clean, at a cost that
    // stays small beside the voices, since it runs once on the mix.
    state_ = src_callback_new(&MixAtRate::Pull, SRC_SINC_MEDIUM_QUALITY, 1, &error, this);
}

MixAtRate::~MixAtRate() {
    if (state_) src_delete(state_);
}

long MixAtRate::Pull(void* self, float** data) {
    auto* mix = static_cast<MixAtRate*>(self);
    mix->mixer_.Render(mix->levels_.data(), kPiece);
    for (int i = 0; i < kPiece; ++i) mix->piece_[i] = voices::LevelToFloat(mix->levels_[i]);
    *data = mix->piece_.data();
    return kPiece;
}

void MixAtRate::Render(float* out, int count, float gain) {
    if (exact_) {
        while (count > 0) {
            int n = std::min(count, kLevelBlock);
            mixer_.Render(levels_.data(), n);
            for (int i = 0; i < n; ++i) out[i] = voices::LevelToFloat(levels_[i]) * gain;
            out += n;
            count -= n;
        }
        return;
    }
    if (!state_) {
        std::fill_n(out, count, 0.0f);
        return;
    }
    long done = 0;
    while (done < count) {
        long got = src_callback_read(state_, ratio_, count - done, out + done);
        if (got <= 0) break;
        done += got;
    }
    std::fill(out + done, out + count, 0.0f);
    for (int i = 0; i < int(done); ++i) out[i] *= gain;
}

}  // namespace corvane::plugin

// What sounds in one voice slot: the patch at a key, rendered from its first sample.
#pragma once

#include <cstdint>

namespace corvane::voices {

// One per voice slot, made (with everything it will need) before any audio thread runs. Both
// calls run on the audio thread: they allocate, lock and call the system nowhere.
class VoiceSource {
  public:
    virtual ~VoiceSource() = default;
    // Starts the patch over at key (0 ... 127), from its first sample.
    virtual void Restart(int key) = 0;
    // The next count samples of the File dump numbered dump (0 = the first in module order);
    // silence for a dump the patch lacks or past the end of what there is to play.
    virtual void Render(int dump, std::int16_t* out, int count) = 0;
};

}  // namespace corvane::voices

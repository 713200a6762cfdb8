// Rendering a description as a stream, a piece at a time, for players that must keep up with an
// audio device: everything is made when the stream is prepared, so that rendering the next
// samples and starting over at another key allocate, lock and call the system nowhere.
//
// The reader, the set-up and the sample loop are the program's own, so the samples are the
// very ones the program writes, however the render is cut into pieces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "memory_render.h"
#include "signal_level.h"

namespace corvane {

// A set level that follows the key a stream is started at: input (0 … 4) of module (0 … 9)
// moves by levelsPerKey for each key above the reference key (and down for each below).
struct KeyedInput {
    int module = 0;
    int input = 0;
    int levelsPerKey = 100;
};

struct StreamOptions {
    std::vector<Probe> probes{};
    // The set levels that follow the key; each must be an input the description sets to a
    // level. The description's own levels are those of the reference key.
    std::vector<KeyedInput> keyed{};
    int referenceKey = 60;
};

class EngineStream {
  public:
    EngineStream();
    ~EngineStream();
    EngineStream(const EngineStream&) = delete;
    EngineStream& operator=(const EngineStream&) = delete;

    // Reads and sets up the description, ready to render its first sample at the reference
    // key. False, with Error() saying why as the program would, for text the program refuses,
    // a probe on no output or a keyed input that is not a set level. Not for the audio thread.
    bool Prepare(std::string_view description, const StreamOptions& options = {});
    const std::string& Error() const;
    bool Ready() const;

    std::int32_t SampleCount() const;  // the description's
    int DumpCount() const;             // its File dumps
    int DumpModule(int dump) const;    // the module of each, in module order
    int ProbeCount() const;

    // The next count samples (any count ≥ 0) of every File dump and probe: dumps[d] receives
    // File dump d's samples as the file would hold them, probes[p] probe p's levels, a null
    // pointer (or a null array) skipping one. Past the description's sample count the patch
    // simply goes on, as if the count were larger. Audio-thread safe.
    void Render(std::int32_t count, std::int16_t* const* dumps,
                SignalLevel* const* probes = nullptr);

    // Starts over from the first sample, every keyed input moved to key: exactly the stream
    // of the description with those levels written in (each limited to −12000 … 12000, the
    // levels a description can hold). Audio-thread safe.
    void Reset(int key);
    std::int64_t Position() const;  // samples rendered since the start

  private:
    struct Run;
    std::unique_ptr<Run> run_;
};

}  // namespace corvane

// What live playing and the performance render must give, worked out directly from the mixing
// rule: each note the engine's render of its key, scaled by its velocity and, after its release,
// by the fade, summed and limited.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/model/midi_file.h"
#include "mixing_rule.h"
#include "plugin_test_support.h"

namespace corvane::testing {

struct Note {
    int Key = 60;
    int Velocity = 127;
    std::int64_t On = 0;
    std::int64_t Off = -1;  // the sample its fade starts at; -1: held to the end
};

inline std::vector<std::int16_t> ExpectedLevels(const Patch& cells, const std::vector<Note>& notes,
                                                std::int64_t length, int dump = 0) {
    std::vector<double> sum(std::size_t(length), 0.0);
    for (const Note& note : notes) {
        const auto samples = KeyRender(cells, note.Key, int(length - note.On), dump);
        const double gain = voices::VelocityGain(note.Velocity);
        for (std::int64_t i = note.On; i < length; ++i) {
            const double level = samples[std::size_t(i - note.On)] * gain;
            if (note.Off < 0 || i < note.Off)
                sum[std::size_t(i)] += level;
            else if (i - note.Off < voices::kFadeSamples)
                sum[std::size_t(i)] += level * voices::FadeGain(int(i - note.Off));
        }
    }
    std::vector<std::int16_t> out(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i) out[i] = voices::LimitToLevel(sum[i]);
    return out;
}

inline TimedMidi Message(std::int64_t sample, int status, int data1, int data2) {
    TimedMidi event;
    event.Sample = sample;
    event.Bytes = {std::uint8_t(status), std::uint8_t(data1), std::uint8_t(data2)};
    event.Size = 3;
    return event;
}

// Index of the first sample where two renders differ, or -1.
inline long FirstDifference(const std::vector<std::int16_t>& a,
                            const std::vector<std::int16_t>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

}  // namespace corvane::testing

// Standard MIDI files: the notes of a performance with the sample each one falls on.
//
// Format 0 and 1 files are read (format 2 holds independent sequences, not one performance);
// the tempo map, from any track, turns ticks into time, and SMPTE divisions are read too. Only
// what plays a patch is kept: note on and off and control changes, of any channel. The writer
// stores a performance so that reading it back gives every event at its sample exactly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

inline constexpr int kMidiSampleRate = 44100;

// One channel message at the sample (from the performance's start) where it takes effect.
struct TimedMidi {
    std::int64_t Sample = 0;
    std::array<std::uint8_t, 3> Bytes{};
    int Size = 0;
    bool operator==(const TimedMidi&) const = default;
};

struct MidiPerformance {
    // In time order; events of one instant in the order the file lists them (by track).
    std::vector<TimedMidi> Events;
    // Where the performance ends: its last event, or a later end of track.
    std::int64_t EndSample = 0;
};

struct MidiFileResult {
    bool Ok = false;
    std::string Error;  // what is wrong, and at which byte of which track
    MidiPerformance Performance;
};

MidiFileResult ParseMidiFile(std::string_view bytes);
// Reads a file; its path leads the error.
MidiFileResult ReadMidiFile(const std::string& path);

// A format 0 file whose ticks are samples (441 a quarter note at 10 ms a quarter).
std::string MidiFileBytes(const MidiPerformance& performance);

}  // namespace corvane

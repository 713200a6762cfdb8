// How often the block runners take each of the paths they choose by the levels themselves
// (silence, inputs that hold still), for tests that must see each path taken. Counted only in
// a build of the engine made with CORVANE_COUNT_PATHS, a library of its own for those tests;
// in every other build CountPath is nothing at all.
#pragma once

namespace corvane {

enum class DataPath : int {
    HeldPitch,        // an oscillator alone whose pitch inputs hold still over the block
    MovingPitch,      // … and one whose pitch moves
    SteadyWaveDump,   // a steady table oscillator that only a File dump reads, among others
    SteadyWavesOnly,  // … and such pairs alone, in blocks not held to the rows' length
    SilentFilters,    // a filter alone or a filter group that stays silent over the block
    SteadyFilter,     // a filter alone whose cut-off and resonance hold still
    MovingFilter,     // … and one whose cut-off or resonance moves
    SoundingFilters,  // a filter group that is not silent
    SeriesFilters,    // filters in series, in one loop: cut-offs and resonances hold still
    SeriesSettled,    // … a round of theirs whose floats the quick check could not settle
    FreshWeights,     // a group filter's sample whose levels changed, its z with the division last
    EnvelopeRamp,     // an envelope alone following its step's ramp
    EnvelopeHold,     // … and holding its last level
    Count,
};

#ifdef CORVANE_COUNT_PATHS
inline long long PathCounts[static_cast<int>(DataPath::Count)] = {};
inline void CountPath(DataPath path) {
    ++PathCounts[static_cast<int>(path)];
}
#else
inline void CountPath(DataPath) {}
#endif

}  // namespace corvane

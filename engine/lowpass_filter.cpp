// Filter set-up and its per-level coefficient tables.
#include "lowpass_filter.h"

#include <mutex>

#include "pitch_tables.h"

namespace corvane {

FilterCoefficientTables FilterCoefficients;

namespace {

using Wide = long double;

// Linear interpolation between semitone entries, each marked result rounded to float.
float Interpolate(const float* table, int semitone, int fraction) {
    const float difference = static_cast<float>(Wide{table[semitone + 1]} - table[semitone]);
    return static_cast<float>(table[semitone] + (fraction * Wide{difference}) / 100.0L);
}

// Once in a process, whichever thread comes first; only read after that.
void BuildCoefficients() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = 0; level < FilterCoefficientTables::Levels; ++level) {
            FilterCoefficients.cutoff[level] = {
                Interpolate(FilterTanTable, level / 100, level % 100),
                Interpolate(FilterTanSquaredTable, level / 100, level % 100)};
            FilterCoefficients.damping[level] = static_cast<float>(Wide(12000 - level) / 6000.0L);
        }
    });
}

}  // namespace

void FilterInit(FilterState& state) {
    BuildCoefficients();
    state = FilterState{0, 0, 0, 0, 0, 0};
}

float FilterOutputExactCold(FilterState s, SignalLevel cutoff, SignalLevel resonance) {
    return FilterOutputExact(s, cutoff, resonance);
}

}  // namespace corvane

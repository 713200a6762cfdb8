// Filter tick in extended precision, rounding to float exactly where the reference rounds.
#include "lowpass_filter.h"

#include "pitch_tables.h"

namespace corvane {

namespace {

using Wide = long double;  // 80-bit on x86-64, as the reference arithmetic requires

constexpr int ControlLevels = FullScale + 1;

// Linear interpolation between semitone entries, each marked result rounded to float.
float Interpolate(const float* table, int semitone, int fraction) {
    const float difference = static_cast<float>(Wide{table[semitone + 1]} - table[semitone]);
    return static_cast<float>(table[semitone] + (fraction * Wide{difference}) / 100.0L);
}

// The interpolated tangents depend on the cut-off level alone and the damping on the
// resonance alone, so they are worked out once per level, with the very same operations;
// the tick then does no division but the filter's own.
struct CoefficientTables {
    float tangent[ControlLevels];
    float tangentSquared[ControlLevels];
    float damping[ControlLevels];
};

const CoefficientTables& Coefficients() {
    static const CoefficientTables* tables = [] {
        static CoefficientTables built;
        for (int level = 0; level < ControlLevels; ++level) {
            built.tangent[level] = Interpolate(FilterTanTable, level / 100, level % 100);
            built.tangentSquared[level] = Interpolate(FilterTanSquaredTable, level / 100, level % 100);
            built.damping[level] = static_cast<float>(Wide(12000 - level) / 6000.0L);
        }
        return &built;
    }();
    return *tables;
}

}  // namespace

float LimitFilterValue(float value) {
    if (value > 120000.0f) return 120000.0f;
    if (value < -120000.0f) return -120000.0f;
    return value;
}

void FilterInit(FilterState& state) {
    Coefficients();  // built here, outside the sample loop
    state = FilterState{0, 0, 0, 0, 0, 0};
}

void FilterTick(const CurrentModule& module) {
    auto& s = *static_cast<FilterState*>(module.CurrentState);
    const SignalLevel* const* in = module.CurrentInputs;
    const SignalLevel audio = *in[0];
    const std::int32_t cutoffSum = std::int32_t{*in[1]} + *in[2] + *in[3];
    const SignalLevel resonance = ClampControl(*in[4]);

    static const CoefficientTables& tables = Coefficients();
    const std::int32_t cutoff = ClampControl(cutoffSum);
    const float q = tables.damping[resonance];
    const float t = tables.tangent[cutoff];
    const float t2 = tables.tangentSquared[cutoff];

    s.x0 = static_cast<float>(audio);
    // The order of these operations is part of the sample format: keep it.
    const Wide k = 2.0L * q * t;
    Wide a = (2.0L * t2) * s.x1 + Wide{s.x0} * t2;
    a = a + Wide{s.x2} * t2;
    a = a - Wide{s.y1} * (2.0L * t2 - 2.0L);
    a = a - (1.0L - k + t2) * s.y2;
    const Wide b = (Wide{static_cast<float>(k)} + 1.0L) + t2;
    s.y0 = static_cast<float>(a / b);

    s.y2 = s.y1;
    s.y1 = LimitFilterValue(s.y0);
    s.x2 = s.x1;
    s.x1 = LimitFilterValue(s.x0);

    *module.CurrentMainOutput = ClampSignal(static_cast<std::int32_t>(LimitFilterValue(s.y0)));
}

}  // namespace corvane

// Low-pass filter (type 5): two-pole resonant bilinear-transform filter with table-driven cut-off.
#pragma once

#include "signal_level.h"

namespace corvane {

struct FilterState {
    float x0, x1, x2;  // current and two past inputs (past ones limited)
    float y0, y1, y2;  // current and two past outputs (past ones limited)
};

// The stored past values are limited to ten times the signal scale, which keeps a
// filter without damping ringing at a finite amplitude.
float LimitFilterValue(float value);

void FilterInit(FilterState& state);
void FilterTick(const CurrentModule& module);

}  // namespace corvane

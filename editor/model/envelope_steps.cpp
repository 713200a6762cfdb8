// An envelope generator's steps, read from and written into a cell's parameters.
#include "editor/model/envelope_steps.h"

#include <algorithm>

namespace corvane {

// Moves envelope steps between a cell's parameters and the dialog's table, and sums the active
// durations. Reading and writing share one index layout, so a change to either must be made in
// both.
int EnvelopeSteps::TotalTime() const {
    int total = 0;
    for (int j = 1; j <= StepCount; ++j) total += StepTime[j];
    return total;
}

EnvelopeSteps ReadEnvelopeSteps(const CellRecord& cell) {
    EnvelopeSteps steps;
    // A stored 0 becomes 1, and the upper bound keeps TotalTime inside StepTime.
    steps.StepCount = std::clamp<int>(cell.Params[kEnvStepCount], 1, kEnvMaxSteps);
    steps.StepLevel[0] = cell.Params[kEnvStartLevel];
    for (int j = 1; j <= kEnvMaxSteps; ++j) {
        steps.StepLevel[j] = cell.Params[kEnvStartLevel + j];
        // Step 1's time sits at kEnvFirstTime itself, hence the - 1.
        steps.StepTime[j] = cell.Params[kEnvFirstTime + j - 1];
    }
    steps.CurrentStep = 0;
    return steps;
}

void WriteEnvelopeSteps(const EnvelopeSteps& steps, CellRecord& cell) {
    cell.Params[kEnvStepCount] = static_cast<std::int16_t>(steps.StepCount);
    cell.Params[kEnvStartLevel] = static_cast<std::int16_t>(steps.StepLevel[0]);
    for (int j = 1; j <= kEnvMaxSteps; ++j) {
        cell.Params[kEnvStartLevel + j] = static_cast<std::int16_t>(steps.StepLevel[j]);
        cell.Params[kEnvFirstTime + j - 1] = static_cast<std::int16_t>(steps.StepTime[j]);
    }
}

}  // namespace corvane

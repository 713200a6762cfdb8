// An envelope generator's steps as its dialog edits them: a table of levels and durations
// read from a cell's parameters and written back into them.
#pragma once

#include <array>

#include "editor/model/patch.h"

namespace corvane {

// Step 0 is the starting level and has no duration.
struct EnvelopeSteps {
    int StepCount = 1;
    int CurrentStep = 0;
    std::array<int, kEnvMaxSteps + 1> StepLevel{};
    std::array<int, kEnvMaxSteps + 1> StepTime{};  // milliseconds; element 0 unused
    // Total duration of the active steps, in milliseconds.
    int TotalTime() const;
};

// The steps of an envelope cell, the first one current. A damaged project could hold any
// count; the table works with 1 ... kEnvMaxSteps steps.
EnvelopeSteps ReadEnvelopeSteps(const CellRecord& cell);

// Writes every step's level and duration and the step count into the cell's parameters,
// the inactive steps too, so that a step count raised again finds them as they were.
void WriteEnvelopeSteps(const EnvelopeSteps& steps, CellRecord& cell);

}  // namespace corvane

// The example projects, built with the model: each a small lesson in patching.
#pragma once

#include <string>
#include <vector>

#include "editor/model/patch.h"

namespace corvane::examples {

struct ExampleProject {
    std::string FileName;  // in examples/
    Patch Cells;
};

// A filter-swept bass note, a sync lead, a pulse-width-modulated pad, a clocked arpeggio, and
// a steady filtered saw to export as an instrument.
std::vector<ExampleProject> ExampleProjects();

}  // namespace corvane::examples

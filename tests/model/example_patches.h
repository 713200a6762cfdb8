// The example projects, built with the model: each a small lesson in patching.
#pragma once

#include <string>
#include <vector>

#include "patch.h"

namespace corvane::examples {

struct ExampleProject {
    std::string FileName;  // in examples/
    Patch Cells;
};

// A filter-swept bass note, a sync lead, a pulse-width-modulated pad and a clocked arpeggio.
std::vector<ExampleProject> ExampleProjects();

}  // namespace corvane::examples

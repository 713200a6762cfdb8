// cvnrender --instrument: the project exported as a sampler instrument.
#pragma once

#include "editor/cvnrender/options.h"
#include "editor/model/patch.h"

namespace corvane::render {

// Renders the notes of cells (the project's patch, with its key rule) and writes the instrument
// folder; returns the exit status.
int ExportInstrument(const Options& options, const Patch& cells);

}  // namespace corvane::render

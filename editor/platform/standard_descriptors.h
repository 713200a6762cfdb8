// Standard input, output and error of the editor and of the programs it starts.
#pragma once

class QProcess;

namespace corvane {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later takes one of their numbers. Called first thing at start-up.
void OpenMissingStandardDescriptors();

// Gives process /dev/null for each standard descriptor that is closed here, as it starts.
// A child started with one of them closed would have its own first opened file (the engine's
// sample file, say) become that descriptor, and its console text written into it.
void NullClosedStandardDescriptors(QProcess& process);

}  // namespace corvane

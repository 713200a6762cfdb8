// The edits the main window makes to a patch on the user's behalf: what a drop does, a module
// dialog's result taken over, an input disconnected, and the questions asked before them.
// Each edit is one call whose effect is plain from its arguments, so it can be undone.
#pragma once

#include <string>

#include "editor/model/patch.h"

namespace corvane {

// What dropping the module of one cell on another does.
enum class DropAction {
    Refuse,   // nothing: a cell outside the grid, or no module to drop
    Move,     // MoveModule(source, target): the target is empty
    Connect,  // the connection dialog, from the source's outputs to the target's inputs
};

struct DropOutcome {
    DropAction Action = DropAction::Refuse;
    // Connecting a module to itself is asked first (FeedbackQuestion).
    bool AsksFeedback = false;
};

DropOutcome DecideDrop(const Patch& cells, int source, int target);

// "Do you really want module 'label' to feed back on to itself?", or "... this module ..."
// for a module without a label.
std::string FeedbackQuestion(const CellRecord& cell);

// "Delete module 'label'?", or "Delete module?" for a module without a label.
std::string DeleteQuestion(const CellRecord& cell);

// Takes over what a module dialog edited: its settings, never what the cell is or what feeds
// it (the type code and the input sources stay as they are in the patch).
void ApplyModuleSettings(Patch& cells, int cell, const CellRecord& edited);

// Disconnects input number input of cell; returns the source it had, for putting it back.
SourceRef RemoveInput(Patch& cells, int cell, int input);

}  // namespace corvane

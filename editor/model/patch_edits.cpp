// The edits the main window makes to a patch on the user's behalf.
#include "editor/model/patch_edits.h"

namespace corvane {
namespace {

// DecideDrop only reads the patch and checks both cell numbers itself. ApplyModuleSettings and
// RemoveInput write in place and index unchecked, so their callers must pass a valid cell and
// input.
bool InGrid(int cell) {
    return cell >= 0 && cell < kCellCount;
}

// " module 'label'" or " this module", as the questions name a module.
std::string LabelledModule(const CellRecord& cell, const char* unlabelled) {
    return cell.Identifier.empty() ? std::string(unlabelled) : " module '" + cell.Identifier + "'";
}

}  // namespace

DropOutcome DecideDrop(const Patch& cells, int source, int target) {
    if (!InGrid(source) || !InGrid(target) || !cells[source].IsOccupied()) return {};
    if (!cells[target].IsOccupied()) return {DropAction::Move, false};
    // A module dropped on its own cell finds the target occupied, so it ends here with
    // AsksFeedback true.
    return {DropAction::Connect, source == target};
}

std::string FeedbackQuestion(const CellRecord& cell) {
    return "Do you really want" + LabelledModule(cell, " this module") +
           " to feed back on to itself?";
}

std::string DeleteQuestion(const CellRecord& cell) {
    return "Delete module" +
           (cell.Identifier.empty() ? std::string() : " '" + cell.Identifier + "'") + "?";
}

void ApplyModuleSettings(Patch& cells, int cell, const CellRecord& edited) {
    // Starting from the edited record takes over every field, KeyRuleCode included; the two
    // protected ones are then put back from the patch before it is overwritten.
    CellRecord stored = edited;
    stored.TypeCode = cells[cell].TypeCode;
    stored.InputSource = cells[cell].InputSource;
    cells[cell] = stored;
}

SourceRef RemoveInput(Patch& cells, int cell, int input) {
    const SourceRef previous = cells[cell].InputSource[input];
    cells[cell].InputSource[input] = SourceRef{};
    return previous;
}

}  // namespace corvane

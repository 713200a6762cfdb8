// An edit of the patch on the undo stack.
#include "editor/ui/patch_command.h"

#include "editor/dialogs/forms.h"

namespace corvane {

PatchCommand::PatchCommand(Patch& cells, PatchChange change, std::function<void()> shown)
    : QUndoCommand(ToQString(change.Name)),
      cells_(cells),
      change_(std::move(change)),
      shown_(std::move(shown)) {}

void PatchCommand::redo() {
    Redo(cells_, change_);
    if (shown_) shown_();
}

void PatchCommand::undo() {
    Undo(cells_, change_);
    if (shown_) shown_();
}

}  // namespace corvane

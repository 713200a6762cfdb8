// An edit of the patch on the undo stack: a recorded change, done and undone on the window's
// cells.
#pragma once

#include <QUndoCommand>
#include <functional>

#include "editor/model/patch_change.h"

namespace corvane {

class PatchCommand : public QUndoCommand {
  public:
    // cells is the patch the change applies to; shown is called after every do and undo, so the
    // window shows the cells as they now are.
    PatchCommand(Patch& cells, PatchChange change, std::function<void()> shown);

    void redo() override;
    void undo() override;

  private:
    Patch& cells_;
    PatchChange change_;
    std::function<void()> shown_;
};

}  // namespace corvane

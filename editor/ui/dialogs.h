// What the main window calls to open the module dialogs, the Generate dialog and the
// validation report. Message boxes, help and playback go through ThePlatform()
// (platform_services.h).
#pragma once

#include <string>

#include "editor_state.h"

class QWidget;

namespace corvane {

// Shows, modally, the dialog of the cell's type (any other type opens nothing and gives
// false). The dialog edits a copy; on OK the copy is written back into cell and the result is
// true, for the caller to mark the patch modified, refresh the cell's label and clear a
// half-made connection. Cancel and the close box leave cell as it was.
bool OpenModuleDialog(QWidget* parent, CellRecord& cell, int cellIndex, const EditorState& state);

// The Generate dialog; on OK it writes the description and starts the engine.
void ShowGenerateDialog(QWidget* parent, EditorState& state);

// The validation report of the patch.
void ShowValidateDialog(QWidget* parent, const EditorState& state);

}  // namespace corvane

// What the main window calls to open the module dialogs, the Generate dialog and the
// validation report. Each is handed the platform services the main window was given.
#pragma once

#include <memory>

#include "editor/model/editor_state.h"

class QWidget;

namespace corvane {

class PlatformServices;
struct PreviewResult;

// Shows, modally, the dialog of the cell's type (any other type opens nothing and gives
// false). The dialog edits a copy; on OK the copy is written back into cell and the result is
// true, for the caller to mark the patch modified, refresh the cell's label and clear a
// half-made connection. Cancel and the close box leave cell as it was. A File dump's dialog
// draws what preview holds for cellIndex (nothing when preview is null).
bool OpenModuleDialog(PlatformServices& services, QWidget* parent, CellRecord& cell, int cellIndex,
                      const EditorState& state, std::shared_ptr<const PreviewResult> preview);

// The Generate dialog; on OK it writes the description and starts the engine.
void ShowGenerateDialog(PlatformServices& services, QWidget* parent, EditorState& state);

// The validation report of the patch.
void ShowValidateDialog(PlatformServices& services, QWidget* parent, const EditorState& state);

}  // namespace corvane

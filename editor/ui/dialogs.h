// What the main window calls to open the module dialogs, the Generate dialog, the validation
// report and playback. Message boxes and help go through TheDialogServices()
// (dialog_services.h).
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

// Plays a File dump's sample file (the path of SampleFilePath) until the message naming
// shownName is dismissed. Declared in playback.h as well.
void PlaySampleFile(QWidget* parent, const std::string& path, const std::string& shownName);

}  // namespace corvane

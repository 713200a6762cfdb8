// What the main window calls to open the dialogs.
#include "dialogs.h"

#include <memory>

#include "envelope.h"
#include "filedump.h"
#include "generate.h"
#include "lowpass.h"
#include "oscillat.h"
#include "platform_services.h"
#include "preview_player.h"
#include "validate.h"
#include "validation.h"

namespace corvane {

// Opens the dialogs modally and carries their results back. A module dialog works on its own copy
// of the cell: while it is open its edits go out through PreviewBroadcast, and the caller's cell
// is overwritten only after OK. The Generate path asks first when validation's leading warning is
// the missing File dump, then takes a GenerateCommand from construction through its dialog to
// Finish. The validation report only reads the cells.
bool OpenModuleDialog(QWidget* parent, CellRecord& cell, int cellIndex, const EditorState& state) {
    std::unique_ptr<ModuleDialog> dialog;
    switch (cell.TypeCode) {
        case kOscillator:
            dialog = std::make_unique<frmOscillator>(cell, parent);
            break;
        case kLowPassFilter:
            dialog = std::make_unique<frmLowPass>(cell, parent);
            break;
        case kEnvelopeGenerator:
            dialog = std::make_unique<frmEnvelope>(cell, parent);
            break;
        case kFileDump: {
            auto fileDump = std::make_unique<frmFileDump>(cell, parent);
            // ShowPreview is called through the concrete type, so it comes before the pointer
            // moves into the base-class one.
            fileDump->ShowPreview(PreviewPlayer::LatestPreview(), cellIndex);
            dialog = std::move(fileDump);
        } break;
        default:
            return false;
    }
    // Live: each change goes to the views as the patch would be after OK.
    ModuleDialog* shown = dialog.get();
    QObject::connect(shown, &ModuleDialog::Edited, shown, [shown, cellIndex, &state] {
        if (cellIndex < 0 || cellIndex >= kCellCount) return;
        // The patch is copied for each edit, so state keeps the old cell until OK.
        Patch live = state.Cells;
        live[cellIndex] = shown->Current();
        emit PreviewBroadcast::Instance().LiveEdit(live);
    });
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Sent after OK and Cancel alike, and before cell is overwritten, so a listener must not
    // expect the new cell in state yet.
    emit PreviewBroadcast::Instance().LiveEnded(accepted);
    if (!accepted) return false;
    cell = dialog->Result();
    return true;
}

void ShowGenerateDialog(QWidget* parent, EditorState& state) {
    // Validation's first warning: a render without a File dump writes nothing at all.
    const std::vector<std::string> warnings = ValidationWarnings(state.Cells);
    if (!warnings.empty() && warnings.front() == kNoFileDumpWarning &&
        !ThePlatform().AskYesNo(
            parent, QString::fromStdString(std::string(kNoFileDumpWarning) +
                                           "\n\nNothing would be written. Generate anyway?")))
        return;
    GenerateCommand command(state, parent);
    command.Dialog().exec();
    command.Finish();
}

void ShowValidateDialog(QWidget* parent, const EditorState& state) {
    frmValidate dialog(state.Cells, parent);
    dialog.exec();
}

}  // namespace corvane

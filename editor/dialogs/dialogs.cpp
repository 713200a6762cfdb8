// What the main window calls to open the dialogs.
#include "editor/dialogs/dialogs.h"

#include <memory>
#include <utility>

#include "editor/dialogs/envelope.h"
#include "editor/dialogs/filedump.h"
#include "editor/dialogs/generate.h"
#include "editor/dialogs/lowpass.h"
#include "editor/dialogs/oscillat.h"
#include "editor/dialogs/validate.h"
#include "editor/model/validation.h"
#include "editor/platform/platform_services.h"
#include "editor/preview_ui/preview_player.h"

namespace corvane {

bool OpenModuleDialog(PlatformServices& services, QWidget* parent, CellRecord& cell, int cellIndex,
                      const EditorState& state, std::shared_ptr<const PreviewResult> preview) {
    std::unique_ptr<ModuleDialog> dialog;
    switch (cell.TypeCode) {
        case kOscillator:
            dialog = std::make_unique<frmOscillator>(services, cell, parent);
            break;
        case kLowPassFilter:
            dialog = std::make_unique<frmLowPass>(services, cell, parent);
            break;
        case kEnvelopeGenerator:
            dialog = std::make_unique<frmEnvelope>(services, cell, parent);
            break;
        // ShowPreview is declared by frmFileDump, so the preview is handed over while the pointer
        // still has that type; after the move dialog owns it.
        case kFileDump: {
            auto fileDump = std::make_unique<frmFileDump>(services, cell, parent);
            fileDump->ShowPreview(std::move(preview), cellIndex);
            dialog = std::move(fileDump);
        } break;
        default:
            return false;
    }
    // Live: each change goes to the views as the patch would be after OK.
    ModuleDialog* shown = dialog.get();
    // state is held by reference and copied on each edit, so the other cells come from the patch
    // as it stands and the patch itself is not changed. The dialog is also the connection's
    // context, so the handler ends with it.
    QObject::connect(shown, &ModuleDialog::Edited, shown, [shown, cellIndex, &state] {
        // An index of -1 or kCellCount has no place in the patch: no live edit is sent, though OK
        // still writes to cell.
        if (cellIndex < 0 || cellIndex >= kCellCount) return;
        Patch live = state.Cells;
        live[cellIndex] = shown->Current();
        emit PreviewBroadcast::Instance().LiveEdit(live);
    });
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Sent for OK and Cancel alike, since live edits may have gone out in both cases, and before
    // cell is written below.
    emit PreviewBroadcast::Instance().LiveEnded(accepted);
    if (!accepted) return false;
    cell = dialog->Result();
    return true;
}

void ShowGenerateDialog(PlatformServices& services, QWidget* parent, EditorState& state) {
    // Validation's first warning: a render without a File dump writes nothing at all.
    const std::vector<std::string> warnings = ValidationWarnings(state.Cells);
    // Only the first warning is compared; with another one in front the dialog opens without a
    // question.
    if (!warnings.empty() && warnings.front() == kNoFileDumpWarning &&
        !services.AskYesNo(
            parent, QString::fromStdString(std::string(kNoFileDumpWarning) +
                                           "\n\nNothing would be written. Generate anyway?")))
        return;
    GenerateCommand command(services, state, parent);
    // The result of exec is not looked at: Finish runs however the dialog was closed.
    command.Dialog().exec();
    command.Finish();
}

void ShowValidateDialog(PlatformServices& services, QWidget* parent, const EditorState& state) {
    frmValidate dialog(services, state.Cells, parent);
    dialog.exec();
}

}  // namespace corvane

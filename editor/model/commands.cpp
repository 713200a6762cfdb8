// The File commands (New, Open, Save, Save As and the save question), with the questions,
// messages and file dialogs left to a host that the windows supply.
#include "editor/model/commands.h"

#include "editor/model/key_file.h"

namespace corvane {
namespace {

// Carries out the File commands on the editor state, asking and reporting through the host. New,
// Open and closing the window pass through QuerySave when there are changes; it calls SaveProject,
// which turns to SaveProjectAs for an untitled project. A save that is cancelled or fails comes
// back through the same chain as false and stops the command. The file name and Modified change
// only once the outcome of the file operation is known.
std::string WithReason(std::string message, const std::string& reason) {
    return reason.empty() ? message : message + ": " + reason;
}

// The hourglass for as long as a file operation runs.
class Busy {
  public:
    // The destructor resets the pointer on every way out of the scope, an exception included.
    explicit Busy(CommandHost& host) : host_(host) { host_.SetBusy(true); }
    ~Busy() { host_.SetBusy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    CommandHost& host_;
};

FileResult Write(const std::string& path, const EditorState& state, CommandHost& host,
                 std::string& why) {
    // Ends with this function, so the hourglass is gone before the caller shows an error.
    Busy busy(host);
    return WriteProjectAndKeyFile(path, state.Cells, &why);
}

}  // namespace

std::string OpenErrorMessage(const std::string& path, const std::string& reason) {
    return WithReason("Error opening " + path, reason);
}

std::string NotProjectFileMessage(const std::string& path) {
    return path + " is not a " + kAppTitle + " project file";
}

std::string SaveErrorMessage(const std::string& path, const std::string& reason) {
    return WithReason("Error saving " + path, reason);
}

void SetModified(EditorState& state, CommandHost& host, bool modified) {
    state.Modified = modified;
    host.UpdateCaption();
}

void NewProject(EditorState& state, CommandHost& host) {
    // Cleared in place, so references to the cells stay valid.
    for (int k = 0; k < kCellCount; ++k) ClearCell(state.Cells, k);
    state.CurrentFile = kUntitled;
    host.PatchReplaced();
    host.UpdateCaption();
    host.RedrawAll();
    ClearPending(state);
}

void NewCommand(EditorState& state, CommandHost& host) {
    if (state.Modified && !QuerySave(state, host)) return;
    SetModified(state, host, false);
    NewProject(state, host);
}

namespace {

// Reads path into the cells; on failure says why and leaves a new, empty project.
void ReadNamedProject(EditorState& state, CommandHost& host, const std::string& path) {
    std::string why, keyProblem;
    FileResult result;
    {
        // The inner block ends the hourglass before the switch below can open a message box.
        Busy busy(host);
        result = ReadProjectFile(path, state.Cells, &why);
        // Read only after the project itself, since it adds to the cells just loaded; a failed
        // read skips it.
        if (result == FileResult::Done) keyProblem = ReadKeyFile(path, state.Cells);
    }
    switch (result) {
        case FileResult::Done:
            state.CurrentFile = path;
            ClearPending(state);
            host.PatchReplaced();
            host.RedrawAll();
            // Comes after CurrentFile is set, because this also refreshes the caption, which shows
            // both.
            SetModified(state, host, false);
            host.ProjectFileUsed(path);
            // The project is open whatever its key file says; only the rule falls back.
            if (!keyProblem.empty()) host.ShowError(keyProblem);
            break;
        case FileResult::NotProjectFile:
            host.ShowError(NotProjectFileMessage(path));
            // Reading went straight into the live cells, so the earlier patch cannot be kept;
            // whatever the attempt left there is cleared.
            NewProject(state, host);
            SetModified(state, host, false);
            break;
        default:
            host.ShowError(OpenErrorMessage(path, why));
            NewProject(state, host);
            SetModified(state, host, false);
            break;
    }
}

}  // namespace

void OpenProject(EditorState& state, CommandHost& host) {
    // The save question comes before the file dialog, so Cancel there means the dialog never
    // opens.
    if (!state.Modified || QuerySave(state, host)) {
        const std::string path = host.AskOpenFileName();
        if (!path.empty()) ReadNamedProject(state, host, path);
    }
    // Cleared on every path, also when nothing was opened.
    state.DragArmed = false;
}

void OpenProjectFile(EditorState& state, CommandHost& host, const std::string& path) {
    if (!path.empty() && (!state.Modified || QuerySave(state, host)))
        ReadNamedProject(state, host, path);
    state.DragArmed = false;
}

FileResult SaveProject(EditorState& state, CommandHost& host) {
    if (state.CurrentFile == kUntitled) return SaveProjectAs(state, host);
    std::string why;
    FileResult result = Write(state.CurrentFile, state, host, why);
    if (result == FileResult::Done) {
        SetModified(state, host, false);
        host.ProjectFileUsed(state.CurrentFile);
    } else {
        // Modified stays as it was after a failure, so unsaved changes still bring up the question
        // at the next New, Open or close.
        host.ShowError(SaveErrorMessage(state.CurrentFile, why));
    }
    return result;
}

FileResult SaveProjectAs(EditorState& state, CommandHost& host) {
    // An untitled project offers an empty name instead of the placeholder kept in CurrentFile.
    const std::string path =
        host.AskSaveFileName(state.CurrentFile == kUntitled ? "" : state.CurrentFile);
    FileResult result = FileResult::Cancelled;
    if (!path.empty()) {
        std::string why;
        result = Write(path, state, host, why);
        if (result == FileResult::Done) {
            // The new name is taken over only after a successful write; a failed Save As leaves
            // the project tied to its former file.
            state.CurrentFile = path;
            SetModified(state, host, false);
            host.ProjectFileUsed(path);
        } else {
            host.ShowError(SaveErrorMessage(path, why));
        }
    }
    state.DragArmed = false;
    return result;
}

bool QuerySave(EditorState& state, CommandHost& host) {
    switch (host.AskYesNoCancel("Save changes to " + state.CurrentFile + "?")) {
        case CommandHost::Answer::Yes:
            // Only Done lets the caller go on. A cancelled Save As or a failed write gives false,
            // so the changes are not discarded.
            return SaveProject(state, host) == FileResult::Done;
        case CommandHost::Answer::No:
            return true;
        case CommandHost::Answer::Cancel:
            return false;
    }
    // Reached only with a value outside the three answers, and treated like Cancel.
    return false;
}

bool MayClose(EditorState& state, CommandHost& host) {
    // An unmodified patch closes without a question.
    return !state.Modified || QuerySave(state, host);
}

}  // namespace corvane

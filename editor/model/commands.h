// The File commands (New, Open, Save, Save As and the save question), with the questions,
// messages and file dialogs left to a host that the windows supply.
#pragma once

#include <string>

#include "editor/model/editor_state.h"
#include "editor/model/project_file.h"

namespace corvane {

// Texts of the file dialogs, which the platform shows behind CommandHost. Open: the chosen file
// must exist. Save: the initial name is CurrentFile ("" when untitled), and overwriting asks
// first. Both offer the two captions of kProjectFileFilter ("|" separates a caption from its
// pattern, and the pairs) and add kProjectExtension to a name typed without one.
inline constexpr const char* kOpenDialogTitle = "Open Corvane project";
inline constexpr const char* kSaveDialogTitle = "Save Corvane project";
inline constexpr const char* kProjectFileFilter =
    "Corvane projects (*.CVN)|*.CVN|All files (*.*)|*.*";

// What the commands need from the windows. Every message box is titled kAppTitle.
class CommandHost {
  public:
    enum class Answer { Yes, No, Cancel };

    virtual ~CommandHost() = default;
    // A question with a question icon and the buttons Yes, No and Cancel.
    virtual Answer AskYesNoCancel(const std::string& question) = 0;
    // An error with an exclamation icon and an OK button.
    virtual void ShowError(const std::string& message) = 0;
    // The file dialogs; "" when the user cancels.
    virtual std::string AskOpenFileName() = 0;
    virtual std::string AskSaveFileName(const std::string& initialName) = 0;
    // The cells changed as a whole: redraw every cell and connection.
    virtual void RedrawAll() {}
    // Modified or CurrentFile changed: show CaptionText(state).
    virtual void UpdateCaption() {}
    // A file is being read or written (hourglass pointer) or no longer.
    virtual void SetBusy(bool /*busy*/) {}
    // A project file was read or written at path (for the recent files list).
    virtual void ProjectFileUsed(const std::string& /*path*/) {}
    // The cells were replaced as a whole by New or Open: earlier edits cannot be undone.
    virtual void PatchReplaced() {}
};

// The messages of the commands; a reason from the file operation follows after ": ".
std::string OpenErrorMessage(const std::string& path, const std::string& reason);
std::string NotProjectFileMessage(const std::string& path);
std::string SaveErrorMessage(const std::string& path, const std::string& reason);

// Sets Modified and refreshes the caption. Every edit of the cells calls it with true.
void SetModified(EditorState& state, CommandHost& host, bool modified);

// Empties the cells and makes the project untitled; Modified is left to the caller.
void NewProject(EditorState& state, CommandHost& host);

// The "New" command: asks to save a modified patch first, then starts a new project.
void NewCommand(EditorState& state, CommandHost& host);

// The "Open" command. An unreadable file says why and leaves a new, empty project; cancelling
// the dialog changes nothing.
void OpenProject(EditorState& state, CommandHost& host);

// Opens the project at path as Open does after its dialog (a recent file, a file dropped on the
// window): asks to save a modified patch first.
void OpenProjectFile(EditorState& state, CommandHost& host, const std::string& path);

// The "Save" command: Save As for an untitled project, else writes CurrentFile.
FileResult SaveProject(EditorState& state, CommandHost& host);

// The "Save As" command; Cancelled when the dialog is cancelled.
FileResult SaveProjectAs(EditorState& state, CommandHost& host);

// "Save changes to <file>?": true when the caller may go on (saved, or declined to save);
// false for Cancel and for a save that failed or was cancelled.
bool QuerySave(EditorState& state, CommandHost& host);

// Whether the main window may close: true when the patch is unmodified or QuerySave allows it.
bool MayClose(EditorState& state, CommandHost& host);

}  // namespace corvane

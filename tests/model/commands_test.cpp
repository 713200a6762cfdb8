// Tests of the File commands against a scripted host.
#include "editor/model/commands.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <vector>

#include "editor/model/key_file.h"
#include "temp_folder.h"

namespace corvane {
namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Answers questions and dialogs from scripts and records what the windows would have shown.
class ScriptedHost : public CommandHost {
  public:
    // AskYesNoCancel takes the front answer without looking whether there is one, so a test must
    // queue one for each question it expects.
    std::deque<Answer> answers;
    // An empty name stands for a dialog the user cancelled.
    std::deque<std::string> openNames, saveNames;
    std::vector<std::string> questions, errors, saveInitialNames;
    std::vector<std::string> used;  // ProjectFileUsed, in order
    // busy is a balance, one up for on and one down for off, so 0 after a command means the starts
    // and ends matched.
    int captionUpdates = 0, redraws = 0, busy = 0, replaced = 0;

    Answer AskYesNoCancel(const std::string& question) override {
        questions.push_back(question);
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowError(const std::string& message) override { errors.push_back(message); }
    std::string AskOpenFileName() override { return Pop(openNames); }
    std::string AskSaveFileName(const std::string& initial) override {
        saveInitialNames.push_back(initial);
        return Pop(saveNames);
    }
    void RedrawAll() override { ++redraws; }
    void UpdateCaption() override { ++captionUpdates; }
    void SetBusy(bool on) override { busy += on ? 1 : -1; }
    void ProjectFileUsed(const std::string& path) override { used.push_back(path); }
    void PatchReplaced() override { ++replaced; }

  private:
    // Names go out in the order queued. The deque must not be empty, as front() on an empty one is
    // undefined.
    static std::string Pop(std::deque<std::string>& names) {
        std::string name = names.front();
        names.pop_front();
        return name;
    }
};

// The usual starting point: an untitled project with an oscillator in cell 0, unsaved changes and
// a drag armed. Cell 0 shows whether a command kept or replaced the patch; the two flags show what
// it cleared.
EditorState ModifiedState() {
    EditorState state;
    PlaceModule(state.Cells, 0, kOscillator);
    state.Modified = true;
    state.DragArmed = true;
    return state;
}

TEST(Commands, SaveOnUntitledIsSaveAs) {
    TempFolder folder;
    EditorState state = ModifiedState();
    ScriptedHost host;
    host.saveNames = {folder / "a.CVN"};
    EXPECT_EQ(SaveProject(state, host), FileResult::Done);
    // An untitled project offers an empty name, not the placeholder text.
    EXPECT_EQ(host.saveInitialNames, std::vector<std::string>{""});
    EXPECT_EQ(state.CurrentFile, folder / "a.CVN");
    EXPECT_FALSE(state.Modified);
    EXPECT_FALSE(state.DragArmed);
    EXPECT_EQ(CaptionText(state), "Corvane - a.CVN");
    EXPECT_EQ(host.busy, 0);

    // Save on a titled project writes it and keeps the name; Save As offers the current name.
    state.Modified = true;
    // No name is queued now, so this save must go straight to CurrentFile.
    EXPECT_EQ(SaveProject(state, host), FileResult::Done);
    EXPECT_FALSE(state.Modified);
    host.saveNames = {""};
    EXPECT_EQ(SaveProjectAs(state, host), FileResult::Cancelled);
    EXPECT_EQ(host.saveInitialNames.back(), folder / "a.CVN");
    EXPECT_TRUE(host.errors.empty());
}

// The folder does not exist, so the write fails. Modified and the name must survive it, so that
// the changes still count as unsaved.
TEST(Commands, FailedSaveKeepsModifiedAndName) {
    EditorState state = ModifiedState();
    state.CurrentFile = "/nonexistent/dir/a.CVN";
    ScriptedHost host;
    EXPECT_EQ(SaveProject(state, host), FileResult::Error);
    ASSERT_EQ(host.errors.size(), 1u);
    // rfind from position 0 tests for a prefix; the system's reason after the colon is left open.
    EXPECT_EQ(host.errors[0].rfind("Error saving /nonexistent/dir/a.CVN: ", 0), 0u);
    EXPECT_TRUE(state.Modified);
    EXPECT_EQ(state.CurrentFile, "/nonexistent/dir/a.CVN");
}

// QuerySave returns whether the caller may drop the patch. Yes allows it only when the file was
// really written: a cancelled dialog or a failed write returns false, just as Cancel does.
TEST(Commands, QuerySaveAnswers) {
    TempFolder folder;
    struct Case {
        const char* name;
        CommandHost::Answer answer;
        std::string saveName;
        bool mayGoOn;
    };
    const Case cases[] = {
        {"yes, saved", CommandHost::Answer::Yes, folder / "q.CVN", true},
        {"yes, save dialog cancelled", CommandHost::Answer::Yes, "", false},
        {"yes, save failed", CommandHost::Answer::Yes, "/nonexistent/q.CVN", false},
        {"no", CommandHost::Answer::No, "", true},
        {"cancel", CommandHost::Answer::Cancel, "", false},
    };
    for (const Case& c : cases) {
        EditorState state = ModifiedState();
        ScriptedHost host;
        host.answers = {c.answer};
        host.saveNames = {c.saveName};
        EXPECT_EQ(QuerySave(state, host), c.mayGoOn) << c.name;
        EXPECT_EQ(host.questions, std::vector<std::string>{"Save changes to (Untitled)?"});
    }
}

TEST(Commands, NewAsksFirstAndCancelKeepsThePatch) {
    EditorState state = ModifiedState();
    ScriptedHost host;
    host.answers = {CommandHost::Answer::Cancel};
    NewCommand(state, host);
    EXPECT_TRUE(state.Cells[0].IsOccupied());
    EXPECT_TRUE(state.Modified);

    host.answers = {CommandHost::Answer::No};
    // A source picked in cell 0 must not outlive the module there, or the new patch would start
    // with a pending connection from an empty cell.
    state.PendingSource = {0, 1};
    NewCommand(state, host);
    EXPECT_FALSE(state.Cells[0].IsOccupied());
    EXPECT_FALSE(state.Modified);
    EXPECT_EQ(state.CurrentFile, kUntitled);
    EXPECT_EQ(state.PendingSource.Cell, kNoSource);
    EXPECT_GT(host.redraws, 0);
}

TEST(Commands, OpenResults) {
    TempFolder folder;
    Patch saved = EmptyPatch();
    PlaceModule(saved, 4, kFileDump);
    ASSERT_EQ(WriteProjectFile(folder / "good.CVN", saved), FileResult::Done);
    // The length 6 is given because the text holds a zero byte, at which a plain C string would
    // end after one byte.
    WriteBytes(folder / "other.CVN", std::string("\x04\x00RIFF", 6));
    std::string bad;
    EncodeProject(saved, bad);
    // One byte of a good encoding is changed: 9 + 2 + 4 * 86 = 355, four cells of 86 bytes past
    // the same byte of cell 0. The error expected below names the cell by its index from 0.
    bad[9 + 2 + 4 * 86] = 9;  // cell 4's type code
    WriteBytes(folder / "bad.CVN", bad);

    struct Case {
        const char* name;
        std::string path;
        std::string error;  // "" for none
        bool opened;
    };
    const Case cases[] = {
        {"good", folder / "good.CVN", "", true},
        {"cancelled", "", "", false},
        {"not a project", folder / "other.CVN",
         folder / "other.CVN" + " is not a Corvane project file", false},
        {"bad value", folder / "bad.CVN",
         "Error opening " + folder / "bad.CVN" + ": cell 4: unknown module type 9", false},
        {"missing", folder / "missing.CVN",
         "Error opening " + folder / "missing.CVN" + ": No such file or directory", false},
    };
    for (const Case& c : cases) {
        EditorState state = ModifiedState();
        state.CurrentFile = "/earlier.CVN";
        ScriptedHost host;
        host.answers = {CommandHost::Answer::No};
        host.openNames = {c.path};
        OpenProject(state, host);
        EXPECT_EQ(host.errors,
                  c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error})
            << c.name;
        EXPECT_FALSE(state.DragArmed) << c.name;
        // A finished open takes the file's patch and name. A cancelled dialog leaves the patch,
        // its name and Modified as they were. A file that cannot be read leaves an empty untitled
        // project, not the earlier one.
        if (c.opened) {
            EXPECT_TRUE(SamePatch(state.Cells, saved)) << c.name;
            EXPECT_EQ(state.CurrentFile, c.path) << c.name;
            EXPECT_FALSE(state.Modified) << c.name;
        } else if (c.path.empty()) {
            EXPECT_TRUE(state.Cells[0].IsOccupied()) << c.name;  // nothing changed
            EXPECT_TRUE(state.Modified) << c.name;
            EXPECT_EQ(state.CurrentFile, "/earlier.CVN") << c.name;
        } else {
            EXPECT_TRUE(SamePatch(state.Cells, EmptyPatch())) << c.name;  // a new project
            EXPECT_EQ(state.CurrentFile, kUntitled) << c.name;
            EXPECT_FALSE(state.Modified) << c.name;
        }
    }
}

// Cancel at the question ends the command before the file dialog, so no open name is queued. The
// drag is disarmed even so, while the patch and Modified stay.
TEST(Commands, OpenCancelledAtTheQuestionStillDisarmsDragging) {
    EditorState state = ModifiedState();
    ScriptedHost host;
    host.answers = {CommandHost::Answer::Cancel};
    OpenProject(state, host);
    EXPECT_FALSE(state.DragArmed);
    EXPECT_TRUE(state.Modified);
    EXPECT_TRUE(state.Cells[0].IsOccupied());
}

// The window keeps its recent files and its undo history by these two calls: a file counts as
// used only when it was read or written whole, and only New and a finished Open replace the
// patch (a cancelled one keeps the history).
TEST(Commands, ReportsFilesUsedAndPatchesReplaced) {
    TempFolder folder;
    const std::string saved = folder / "a.CVN", bad = folder / "bad.CVN";
    WriteBytes(bad, "not a project");
    EditorState state = ModifiedState();
    ScriptedHost host;
    host.saveNames = {saved};
    ASSERT_EQ(SaveProject(state, host), FileResult::Done);
    EXPECT_EQ(host.used, std::vector<std::string>{saved});
    EXPECT_EQ(host.replaced, 0);

    host.saveNames = {folder / "no/such/dir.CVN"};
    SaveProjectAs(state, host);
    // The first save cleared Modified, so none of the opens below asks a question and no answers
    // are queued.
    host.openNames = {""};
    OpenProject(state, host);
    EXPECT_EQ(host.used.size(), 1u);
    EXPECT_EQ(host.replaced, 0);

    host.openNames = {saved};
    OpenProject(state, host);
    EXPECT_EQ(host.used, (std::vector<std::string>{saved, saved}));
    EXPECT_EQ(host.replaced, 1);

    host.openNames = {bad};
    OpenProject(state, host);  // not a project: a new one in its place
    // The unreadable file is not counted as used, yet an empty patch took the old one's place, so
    // only replaced goes up.
    EXPECT_EQ(host.used.size(), 2u);
    EXPECT_EQ(host.replaced, 2);

    NewCommand(state, host);
    EXPECT_EQ(host.replaced, 3);
}

TEST(Commands, OpeningANamedFileAsksToSaveFirst) {
    TempFolder folder;
    const std::string path = folder / "b.CVN";
    Patch stored = EmptyPatch();
    PlaceModule(stored, 4, kFileDump);
    ASSERT_EQ(WriteProjectFile(path, stored, nullptr), FileResult::Done);

    EditorState state = ModifiedState();
    ScriptedHost host;
    host.answers = {CommandHost::Answer::Cancel, CommandHost::Answer::No};
    OpenProjectFile(state, host, path);
    EXPECT_TRUE(state.Cells[0].IsOccupied());
    EXPECT_TRUE(state.Modified);
    EXPECT_FALSE(state.DragArmed);

    OpenProjectFile(state, host, path);
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_TRUE(SamePatch(state.Cells, stored));
    EXPECT_EQ(state.CurrentFile, path);
    EXPECT_FALSE(state.Modified);
    EXPECT_EQ(host.used, std::vector<std::string>{path});
    // No file dialog was asked for: the script holds no names, and popping one would fail.
}

// The key rule goes with the project through Save As and comes back with it on Open; a key
// file that cannot be used opens the project all the same, by the default rule, and says so.
TEST(Commands, KeyRuleTravelsWithTheProject) {
    TempFolder folder;
    EditorState state = ModifiedState();
    PlaceModule(state.Cells, 1, kFileDump);
    // A rule other than the default, so that one lost in saving or opening would show in the
    // comparison with keyed.
    KeySettings settings;
    settings.Reference = 50;
    settings.Choices[0] = KeyChoice::Fixed;
    ApplyKeySettings(state.Cells, settings);
    const Patch keyed = state.Cells;
    ScriptedHost host;
    host.saveNames = {folder / "first.CVN", folder / "second.CVN"};
    ASSERT_EQ(SaveProjectAs(state, host), FileResult::Done);
    ASSERT_EQ(SaveProjectAs(state, host), FileResult::Done);
    // The second save must write a key file beside its own project; its name is the project's full
    // name with .keys added.
    EXPECT_EQ(ReadBytes(folder / "second.CVN.keys"), EncodeKeyFile(settings));

    // New wipes the rule from the state, so what SamePatch finds below can only have come from the
    // files.
    NewCommand(state, host);
    OpenProjectFile(state, host, folder / "second.CVN");
    EXPECT_TRUE(SamePatch(state.Cells, keyed));
    EXPECT_FALSE(state.Modified);
    EXPECT_TRUE(host.errors.empty());

    WriteBytes(folder / "second.CVN.keys", "Corvane key rule 1\nreference 500\n");
    NewCommand(state, host);
    OpenProjectFile(state, host, folder / "second.CVN");
    EXPECT_EQ(state.CurrentFile, folder / "second.CVN");
    EXPECT_EQ(state.Cells[0].TypeCode, kOscillator);
    EXPECT_EQ(ReferenceKey(state.Cells), kDefaultReferenceKey);
    EXPECT_FALSE(state.Modified);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Error reading the key rule " + folder / "second.CVN.keys" +
                                  ": line 2: reference \"500\" is not a key from 0 to 127; the "
                                  "project plays by the default rule");

    // Where the key file cannot be put the save says so and the patch stays modified; the
    // folder in its way is left alone.
    std::filesystem::remove(folder / "second.CVN.keys");
    // A folder under the key file's name makes that write fail while the project's own file can
    // still be written.
    std::filesystem::create_directory(folder / "second.CVN.keys");
    // The open above fell back to the default rule, so the keyed patch is put back to give the
    // save a rule to write.
    state.Cells = keyed;
    state.Modified = true;
    EXPECT_EQ(SaveProject(state, host), FileResult::Error);
    EXPECT_NE(host.errors.back().find("the project is saved, but its key rule"), std::string::npos)
        << host.errors.back();
    // Modified stays set although the project file was written, because the key rule is still
    // unsaved.
    EXPECT_TRUE(state.Modified);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "second.CVN.keys"));
}

}  // namespace
}  // namespace corvane

// Tests of the recovery copy: where it goes, that it never replaces the project, and what it
// holds.
#include "editor/model/recovery.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "editor/model/editor_state.h"
#include "editor/model/project_file.h"
#include "temp_folder.h"

namespace corvane {
namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

TEST(Recovery, TheCopyGoesBesideItsProjectUnderANameOfItsOwn) {
    TempFolder state;
    // Projects without a file get their copy below this folder, so the test points it to a
    // temporary one.
    setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
    struct Case {
        std::string project, copy;
    };
    // The ending after the last dot of the name is kept as it is written, and a name without one
    // gets ".CVN". Unlike in BackupPath, ".CVN" alone counts as a name without an ending. A
    // recovered project gets a second ".recovered", so its copy does not replace the file it was
    // opened from.
    const Case cases[] = {
        {"/music/SONG.CVN", "/music/SONG.recovered.CVN"},
        {"/music/My.Song.cvn", "/music/My.Song.recovered.cvn"},
        {"/music/Song", "/music/Song.recovered.CVN"},
        {"/mu.sic/Song", "/mu.sic/Song.recovered.CVN"},
        {"/music/.CVN", "/music/.CVN.recovered.CVN"},
        {"/music/SONG.recovered.CVN", "/music/SONG.recovered.recovered.CVN"},
        {kUntitled, state / "corvane/untitled.recovered.CVN"},
    };
    for (const Case& c : cases) EXPECT_EQ(RecoveryPath(c.project), c.copy) << c.project;
    unsetenv("XDG_STATE_HOME");
}

TEST(Recovery, WritesThePatchWithoutTouchingTheProject) {
    TempFolder folder, state;
    setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
    Patch saved = EmptyPatch(), changed = EmptyPatch();
    // The two patches fill different cells, so what is read back tells which of them was written.
    PlaceModule(saved, 0, kOscillator);
    PlaceModule(changed, 3, kEnvelopeGenerator);
    changed[3].Identifier = "unsaved";
    const std::string project = folder / "SONG.CVN";
    ASSERT_EQ(WriteProjectFile(project, saved), FileResult::Done);
    const std::string before = ReadBytes(project);
    // A link where the copy goes is replaced, never written through.
    std::filesystem::create_symlink(project, folder / "SONG.recovered.CVN");

    struct Case {
        std::string name, project, expected;
    };
    const Case cases[] = {
        {"beside", project, folder / "SONG.recovered.CVN"},
        {"untitled", kUntitled, state / "corvane/untitled.recovered.CVN"},
        // Its folder was removed meanwhile: the editor's own folder takes the copy.
        {"a folder gone", folder / "gone/OTHER.CVN", state / "corvane/OTHER.recovered.CVN"},
    };
    for (const Case& c : cases) {
        std::string why;
        // The path is returned because the copy may land in another folder than the project's, and
        // the caller could not tell otherwise.
        const std::string copy = WriteRecoveryCopy(changed, c.project, &why);
        EXPECT_EQ(copy, c.expected) << c.name << ": " << why;
        Patch read = EmptyPatch();
        ASSERT_EQ(ReadProjectFile(copy, read), FileResult::Done) << c.name;
        EXPECT_EQ(read[3].Identifier, "unsaved") << c.name;
        // In the first case the link leads to the project, so writing through it would change
        // these bytes.
        EXPECT_EQ(ReadBytes(project), before) << c.name;
        EXPECT_FALSE(std::filesystem::is_symlink(copy)) << c.name;
    }
    unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace corvane

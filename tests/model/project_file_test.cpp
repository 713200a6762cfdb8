// Tests of the project file layout, its checked reading and its safe writing with a backup.
#include "editor/model/project_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_folder.h"

namespace corvane {
namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Two bytes, low byte first, negative values in two's complement: -1 becomes FF FF and -12000
// (D120) becomes 20 D1.
std::string Le16(int value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// An oscillator in cell 0 feeding a File dump in cell 5, with texts and odd values.
Patch SmallPatch() {
    Patch patch = EmptyPatch();
    PlaceModule(patch, 0, kOscillator);
    patch[0].Identifier = "Lead";
    // A negative level, a unit and a negative last parameter, so that lost signs, a dropped field
    // or a list that stops one short show up in the comparisons.
    patch[0].InputLevel[2] = -12000;
    patch[0].InputUnit[2] = 2;
    patch[0].Params[kOscWaveform] = 3;
    patch[0].Params[20] = -7;
    PlaceModule(patch, 5, kFileDump);
    patch[5].InputSource[1] = {0, 1};
    return patch;
}

TEST(ProjectFile, EmptyProjectIs869Bytes) {
    std::string bytes;
    ASSERT_TRUE(EncodeProject(EmptyPatch(), bytes));
    // The signature takes 2 + 7 = 9 bytes. Each of the 10 cells takes 2 for the identifier's
    // length, 2 for the type, 5 inputs of 8, 20 parameters of 2 and a closing 2, which is 86.
    // Together 9 + 860 = 869.
    ASSERT_EQ(bytes.size(), 869u);
    EXPECT_EQ(bytes.substr(0, 9), Le16(7) + "Corvane");
    // Cell 0: empty identifier, type 0, then input 1's source (-1, -1), level 0, unit 0.
    EXPECT_EQ(bytes.substr(9, 14),
              Le16(0) + Le16(0) + Le16(-1) + Le16(-1) + Le16(0) + Le16(0) + Le16(-1));
}

TEST(ProjectFile, CellLayoutIsFieldByField) {
    Patch patch = EmptyPatch();
    // Only cell 0 is taken over, so "Lead" is the one text in the file and the size grows by just
    // its 4 bytes.
    patch[0] = SmallPatch()[0];
    std::string bytes;
    ASSERT_TRUE(EncodeProject(patch, bytes));
    std::string cell0 = Le16(4) + "Lead" + Le16(1);
    // Index 0 of these tables is a filler, as inputs and parameters count from 1. The values
    // SmallPatch does not set, such as level 6000 of inputs 1 and 4, come from PlaceModule.
    const int levels[] = {0, 6000, -12000, 0, 6000, 0};
    const int units[] = {0, 1, 2, 0, 0, 0};
    for (int i = 1; i <= 5; ++i) cell0 += Le16(-1) + Le16(-1) + Le16(levels[i]) + Le16(units[i]);
    const int params[] = {0, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -7};
    for (int p = 1; p <= 20; ++p) cell0 += Le16(params[p]);
    // A closing zero follows the twentieth parameter and completes the 86 bytes that a cell takes
    // without its texts.
    cell0 += Le16(0);
    EXPECT_EQ(bytes.substr(9, cell0.size()), cell0);
    EXPECT_EQ(bytes.size(), 869u + 4u);
}

TEST(ProjectFile, WriteThenReadGivesTheSamePatch) {
    TempFolder folder;
    const std::string path = folder / "small.CVN";
    ASSERT_EQ(WriteProjectFile(path, SmallPatch()), FileResult::Done);
    Patch read = EmptyPatch();
    ASSERT_EQ(ReadProjectFile(path, read), FileResult::Done);
    EXPECT_TRUE(SamePatch(read, SmallPatch()));
}

TEST(ProjectFile, OlderSignatureReadsWithUnitsCleared) {
    std::string bytes;
    // The older signature goes before cells that do carry units, among them the 2 of input 2.
    // Reading has to clear them, or the comparison with the zeroed patch fails.
    ASSERT_TRUE(EncodeProject(SmallPatch(), bytes, nullptr, kOlderProjectSignature));
    Patch read = EmptyPatch();
    ASSERT_EQ(DecodeProject(bytes, read), FileResult::Done);
    Patch expected = SmallPatch();
    for (CellRecord& cell : expected) cell.InputUnit.fill(0);
    EXPECT_TRUE(SamePatch(read, expected));
}

TEST(ProjectFile, BadFilesAreRefusedAndLeaveTheCellsAlone) {
    std::string good;
    ASSERT_TRUE(EncodeProject(SmallPatch(), good));
    const std::size_t cell0 = 9;          // first byte of cell 0
    const std::size_t type0 = 9 + 2 + 4;  // cell 0's type code, after "Lead"
    // Overwrites one two-byte value and keeps the length, so everything behind it stays in place
    // and the changed value is the only thing wrong with the file.
    auto with = [&](std::size_t at, int value) {
        std::string bytes = good;
        bytes.replace(at, 2, Le16(value));
        return bytes;
    };
    // Cell 5 comes after cells 0 (4 + 86 bytes), 1 ... 4 (86 each).
    const std::size_t cell5Input1 = cell0 + 90 + 4 * 86 + 2 + 2;
    struct Case {
        const char* name;
        std::string bytes;
        FileResult result;
        const char* why;
    };
    // NotProjectFile means that a length was read but the text after it is no known signature,
    // even when that text is cut short: a length of 5 reads "Corva". A file too short for a
    // length, a negative length, or a fault behind a good signature is an Error. In the last case,
    // input 1 of cell 1 still has output -1, yet the message is about the empty cell, so that
    // check has to come before the one on the output.
    const Case cases[] = {
        {"empty file", "", FileResult::Error, "the file ends before its signature"},
        {"one byte", "\x07", FileResult::Error, "the file ends before its signature"},
        {"negative signature length", Le16(-1) + "Corvane", FileResult::Error,
         "negative signature length"},
        {"length does not match", Le16(5) + "Corvane", FileResult::NotProjectFile,
         "unknown signature"},
        {"other signature", Le16(7) + "Corvine" + good.substr(9), FileResult::NotProjectFile,
         "unknown signature"},
        {"signature cut short", Le16(7) + "Cor", FileResult::NotProjectFile, "unknown signature"},
        {"signature only", good.substr(0, 9), FileResult::Error, "cell 0: the file ends early"},
        {"ends inside cell 9", good.substr(0, good.size() - 1), FileResult::Error,
         "cell 9: the file ends early"},
        {"negative identifier length", with(cell0, -4), FileResult::Error,
         "cell 0: negative identifier length"},
        {"unknown type", with(type0, 9), FileResult::Error, "cell 0: unknown module type 9"},
        {"source cell 10", with(cell5Input1, 10), FileResult::Error,
         "cell 5: input 1: source cell 10 outside -1 ... 9"},
        {"source cell -2", with(cell5Input1, -2), FileResult::Error,
         "cell 5: input 1: source cell -2 outside -1 ... 9"},
        {"output 3", with(cell5Input1 + 2, 3), FileResult::Error,
         "cell 5: input 1: cell 0 has no output 3"},
        {"output 0", with(cell5Input1 + 2, 0), FileResult::Error,
         "cell 5: input 1: cell 0 has no output 0"},
        {"source is an empty cell", with(cell5Input1, 1), FileResult::Error,
         "cell 5: input 1: cell 1 has no output 1"},
        {"input beyond the type's inputs", with(cell5Input1 + 8, 0), FileResult::Error,
         "cell 5: input 2 is connected, but a File dump has 1 input(s)"},
        {"connection into an empty cell", with(cell0 + 90 + 4, 0), FileResult::Error,
         "cell 1: input 1 is connected, but the cell is empty"},
    };
    for (const Case& c : cases) {
        Patch cells = SmallPatch();
        // The encoded files have no identifier in cell 3, so a decoder that filled in cells before
        // finding the fault would blank this one.
        cells[3].Identifier = "untouched";
        const Patch before = cells;
        std::string why;
        EXPECT_EQ(DecodeProject(c.bytes, cells, &why), c.result) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_TRUE(SamePatch(cells, before)) << c.name;
    }
}

TEST(ProjectFile, UnreadableFileSaysWhy) {
    Patch cells = EmptyPatch();
    std::string why;
    EXPECT_EQ(ReadProjectFile("/nonexistent/x.CVN", cells, &why), FileResult::Error);
    EXPECT_EQ(why, "No such file or directory");
}

TEST(ProjectFile, SavingMakesABackupBesideTheProject) {
    TempFolder folder;
    const std::string path = folder / "song.v1.CVN";
    const std::string backup = folder / "song.v1.BAK";
    ASSERT_EQ(BackupPath(path), backup);
    // Neither text is a project, so saving must move the old bytes to the backup as they are,
    // without reading them as cells. The older backup is lost: one previous version is kept.
    WriteBytes(backup, "older backup");
    WriteBytes(path, "previous contents");

    ASSERT_EQ(WriteProjectFile(path, SmallPatch()), FileResult::Done);
    EXPECT_EQ(ReadBytes(backup), "previous contents");
    std::string expected;
    EncodeProject(SmallPatch(), expected);
    EXPECT_EQ(ReadBytes(path), expected);
    // Nothing else is left in the folder: no temporary file.
    int entries = 0;
    // The cast only uses the variable, which would otherwise draw a warning for being unused.
    for (auto& entry : std::filesystem::directory_iterator(folder.Path())) ++entries, (void)entry;
    EXPECT_EQ(entries, 2);
}

// A project reached through a link is saved into the link's file, which keeps its mode; the
// link stays a link. Without an earlier file the link's file is made.
TEST(ProjectFile, SavingThroughALinkSavesItsFileAndKeepsTheMode) {
    std::string expected;
    EncodeProject(SmallPatch(), expected);
    // The first round saves over an existing file, the second through a link whose target does not
    // exist yet.
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier);
        TempFolder folder;
        ASSERT_EQ(::mkdir((folder / "real").c_str(), 0700), 0);
        const std::string target = folder / "real/SONG.CVN";
        const std::string link = folder / "LINK.CVN";
        if (earlier) {
            WriteBytes(target, "previous contents");
            ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
        }
        // The link's text is relative, so it has to be resolved from the folder that holds the
        // link, not from the working directory.
        ASSERT_EQ(::symlink("real/SONG.CVN", link.c_str()), 0);

        ASSERT_EQ(WriteProjectFile(link, SmallPatch()), FileResult::Done);
        struct stat info {};
        // lstat looks at the link itself, while the stat further down follows it to the file. If
        // saving had put a new file in the link's place, S_ISLNK would be false here.
        ASSERT_EQ(::lstat(link.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        EXPECT_EQ(std::filesystem::read_symlink(link), "real/SONG.CVN");
        EXPECT_EQ(ReadBytes(target), expected);
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        if (earlier) {
            // The mask drops the bits for the file type and keeps the permissions. A private file
            // must not become readable to others by being saved.
            EXPECT_EQ(info.st_mode & 07777, 0600u);
            EXPECT_EQ(ReadBytes(folder / "real/SONG.BAK"), "previous contents");
        }
        // The backup belongs beside the real file, under that file's name, and not beside the
        // link.
        EXPECT_FALSE(std::filesystem::exists(folder / "LINK.BAK"));
        int entries = 0;
        for (auto& entry : std::filesystem::directory_iterator(folder / "real"))
            ++entries, (void)entry;
        EXPECT_EQ(entries, earlier ? 2 : 1);
    }
}

TEST(ProjectFile, BackupReplacesOnlyTheLastExtension) {
    struct Case {
        const char* path;
        const char* backup;
    };
    // Only a dot after the last slash begins an extension, so the one in "/dir.d/Song" does not
    // count. A trailing dot is replaced, not doubled, and a name that is nothing but an extension
    // becomes ".BAK".
    const Case cases[] = {
        {"/p/My.CVN", "/p/My.BAK"},
        {"My.CVN", "My.BAK"},
        {"/p/My.Song.CVN", "/p/My.Song.BAK"},
        {"/p/My.Other.CVN", "/p/My.Other.BAK"},
        {"/p/a.b.c.d", "/p/a.b.c.BAK"},
        {"/p/Song", "/p/Song.BAK"},
        {"/p/Song.", "/p/Song.BAK"},
        {"/dir.d/Song", "/dir.d/Song.BAK"},
        {"/dir.d/My.Song.CVN", "/dir.d/My.Song.BAK"},
        {"/p/.CVN", "/p/.BAK"},
    };
    for (const Case& c : cases) EXPECT_EQ(BackupPath(c.path), c.backup) << c.path;

    // Two projects that share what comes before their first dot keep a backup each.
    TempFolder folder;
    // If the name were cut at its first dot, both would share "My.BAK" and the second save would
    // overwrite the first backup.
    for (const char* name : {"My.Song.CVN", "My.Other.CVN"}) {
        WriteBytes(folder / name, std::string("previous ") + name);
        ASSERT_EQ(WriteProjectFile(folder / name, SmallPatch()), FileResult::Done) << name;
    }
    EXPECT_EQ(ReadBytes(folder / "My.Song.BAK"), "previous My.Song.CVN");
    EXPECT_EQ(ReadBytes(folder / "My.Other.BAK"), "previous My.Other.CVN");
}

TEST(ProjectFile, OnlyRegularFilesAreRead) {
    // Each read runs in a child with an alarm, so that a read that blocks fails the test
    // instead of hanging it.
    TempFolder folder;
    // Opening a pipe for plain reading waits until someone opens it for writing, and nobody does
    // here. /dev/zero opens at once but never ends.
    ASSERT_EQ(mkfifo((folder / "pipe.CVN").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((folder / "folder.CVN").c_str(), 0755), 0);
    for (const std::string& path :
         {folder / "pipe.CVN", folder / "folder.CVN", std::string("/dev/zero")}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The alarm's signal ends the child by default, so a blocked read shows up as
            // WIFEXITED being false.
            alarm(5);
            Patch cells = SmallPatch();
            std::string why;
            const bool refused = ReadProjectFile(path, cells, &why) == FileResult::Error &&
                                 why.find("not a regular file") != std::string::npos &&
                                 SamePatch(cells, SmallPatch());
            // _exit leaves at once, without exit handlers and without flushing output buffers
            // copied from the parent. Returning instead would let the child go on with the
            // remaining tests.
            _exit(refused ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << path << ": the read blocked";
        EXPECT_EQ(WEXITSTATUS(status), 0) << path << ": not refused as not a regular file";
    }
}

TEST(ProjectFile, FirstSaveMakesNoBackup) {
    TempFolder folder;
    ASSERT_EQ(WriteProjectFile(folder / "new.CVN", EmptyPatch()), FileResult::Done);
    EXPECT_FALSE(std::filesystem::exists(folder / "new.BAK"));
    EXPECT_EQ(ReadBytes(folder / "new.CVN").size(), 869u);
}

TEST(ProjectFile, FirstSaveDeletesAnOlderBackupOfThatName) {
    // A backup left from an earlier project of the same base name is not this project's
    // previous version: saving removes it even when there is nothing to back up.
    TempFolder folder;
    WriteBytes(folder / "new.BAK", "from another project");
    ASSERT_EQ(WriteProjectFile(folder / "new.CVN", EmptyPatch()), FileResult::Done);
    EXPECT_FALSE(std::filesystem::exists(folder / "new.BAK"));
    EXPECT_EQ(ReadBytes(folder / "new.CVN").size(), 869u);

    // An older backup that cannot be deleted stops the save before anything is written.
    std::filesystem::create_directories(folder / "other.BAK/inside");
    std::string why;
    EXPECT_EQ(WriteProjectFile(folder / "other.CVN", EmptyPatch(), &why), FileResult::Error);
    EXPECT_NE(why.find("other.BAK"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(folder / "other.CVN"));
    int entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder.Path())) ++entries, (void)entry;
    EXPECT_EQ(entries, 2);  // new.CVN and the directory; no temporary file
}

TEST(ProjectFile, FailedSaveLeavesTheProjectAsItWas) {
    TempFolder folder;
    const std::string path = folder / "song.CVN";
    WriteBytes(path, "previous contents");
    // A backup that cannot be replaced (a non-empty directory) stops the save before any change.
    std::filesystem::create_directories(folder / "song.BAK/inside");
    std::string why;
    EXPECT_EQ(WriteProjectFile(path, SmallPatch(), &why), FileResult::Error);
    EXPECT_NE(why.find("song.BAK"), std::string::npos) << why;
    // The backup is dealt with before the project is replaced, so a failure there leaves the old
    // contents in place.
    EXPECT_EQ(ReadBytes(path), "previous contents");
    int entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder.Path())) ++entries, (void)entry;
    EXPECT_EQ(entries, 2);  // the project and the directory; no temporary file
}

TEST(ProjectFile, SaveIntoMissingFolderFails) {
    std::string why;
    EXPECT_EQ(WriteProjectFile("/nonexistent/dir/x.CVN", EmptyPatch(), &why), FileResult::Error);
    EXPECT_FALSE(why.empty());
}

TEST(ProjectFile, TextTooLongForItsLengthIsNotWritten) {
    TempFolder folder;
    Patch patch = EmptyPatch();
    // Lengths are signed 16-bit values, so 32767 is the limit. 40000 would be read back as 40000 -
    // 65536 = -25536, which DecodeProject refuses.
    patch[2].Identifier.assign(40000, 'x');
    std::string why;
    EXPECT_EQ(WriteProjectFile(folder / "long.CVN", patch, &why), FileResult::Error);
    EXPECT_EQ(why, "cell 2: identifier too long");
    // The failure has to come before a file is made, so not even an empty one may be left.
    EXPECT_FALSE(std::filesystem::exists(folder / "long.CVN"));
}

}  // namespace
}  // namespace corvane

// Tests of the key rule: which modules follow the key, the patch transposed, and how the rule is
// saved beside project files.
#include "editor/model/key_rule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "editor/model/key_file.h"
#include "editor/model/paths.h"
#include "editor/model/project_file.h"
#include "example_patches.h"
#include "temp_folder.h"

namespace corvane {
namespace {

constexpr int O = kOscillator, F = kLowPassFilter, E = kEnvelopeGenerator, D = kFileDump;
constexpr int kMain = 1, kSync = 2;

struct Wire {
    int source, output, destination, input;
};

Patch Build(std::initializer_list<std::pair<int, int>> modules, std::initializer_list<Wire> wires) {
    Patch cells = EmptyPatch();
    for (auto [cell, type] : modules) PlaceModule(cells, cell, type);
    for (const Wire& w : wires)
        cells[w.destination].InputSource[w.input] = {std::int16_t(w.source),
                                                     std::int16_t(w.output)};
    return cells;
}

void Choose(Patch& cells, int cell, KeyChoice choice) {
    KeySettings settings = KeySettingsOf(cells);
    settings.Choices[cell] = choice;
    ApplyKeySettings(cells, settings);
}

// For each cell: '.' does not follow, a digit follows through that input, 'x' follows but
// cannot (all its pitch inputs are wired).
std::string Shown(const KeyRule& rule) {
    std::string text;
    for (const CellKeyRule& r : rule)
        text += !r.Follows ? '.' : r.Unable() ? 'x' : char('0' + r.Input);
    return text;
}

TEST(KeyRule, WhoFollowsTheKey) {
    struct Case {
        const char* name;
        Patch cells;
        const char* expected;
    };
    Patch fixedVoice = Build({{0, O}, {1, D}}, {{0, kMain, 1, 1}});
    Choose(fixedVoice, 0, KeyChoice::Fixed);
    Patch trackedFilter =
        Build({{0, O}, {1, F}, {2, D}, {3, E}}, {{0, kMain, 1, 1}, {1, kMain, 2, 1}});
    Choose(trackedFilter, 1, KeyChoice::Follows);
    Choose(trackedFilter, 3, KeyChoice::Follows);  // an envelope has no pitch to move
    Patch chosenLfo = Build({{0, O}, {1, O}, {2, D}}, {{0, kMain, 1, 2}, {1, kMain, 2, 1}});
    Choose(chosenLfo, 0, KeyChoice::Follows);
    const Case cases[] = {
        {"a voice", Build({{0, O}, {1, D}}, {{0, kMain, 1, 1}}), "1........."},
        {"no File dump to reach", Build({{0, O}, {1, F}}, {{0, kMain, 1, 1}}), ".........."},
        {"an oscillator moving a cut-off only",
         Build({{0, O}, {1, O}, {2, F}, {3, D}},
               {{0, kMain, 2, 2}, {1, kMain, 2, 1}, {2, kMain, 3, 1}}),
         ".1........"},
        {"an oscillator moving a pitch and a pulse width",
         Build({{0, O}, {1, O}, {2, D}}, {{0, kMain, 1, 2}, {0, kMain, 1, 4}, {1, kMain, 2, 1}}),
         ".1........"},
        {"through a chain of filters",
         Build({{0, O}, {1, F}, {2, F}, {7, D}},
               {{0, kMain, 1, 1}, {1, kMain, 2, 1}, {2, kMain, 7, 1}}),
         "1........."},
        {"a sync output into audio is not the main output",
         Build({{0, O}, {1, D}}, {{0, kSync, 1, 1}}), ".........."},
        {"a hard-sync master and its own master",
         Build({{0, O}, {1, O}, {2, O}, {3, D}},
               {{2, kSync, 1, 5}, {1, kSync, 0, 5}, {0, kMain, 3, 1}}),
         "111......."},
        {"a main output into a sync input is no master",
         Build({{0, O}, {1, O}, {2, D}}, {{1, kMain, 0, 5}, {0, kMain, 2, 1}}), "1........."},
        {"a master of an oscillator nobody hears", Build({{0, O}, {1, O}}, {{0, kSync, 1, 5}}),
         ".........."},
        {"self-sync and a filter fed back into itself",
         Build({{0, O}, {1, F}, {2, D}},
               {{0, kSync, 0, 5}, {0, kMain, 1, 1}, {1, kMain, 1, 2}, {1, kMain, 2, 1}}),
         "1........."},
        {"filters feeding each other without a File dump",
         Build({{0, F}, {1, F}}, {{0, kMain, 1, 1}, {1, kMain, 0, 1}}), ".........."},
        {"a wired Frequency moves Freq mod 1, then Freq mod 2",
         Build({{0, O}, {1, O}, {5, E}, {6, D}}, {{5, kMain, 0, 1},
                                                  {5, kMain, 1, 1},
                                                  {5, kMain, 1, 2},
                                                  {0, kMain, 6, 1},
                                                  {1, kSync, 0, 5}}),
         "23........"},
        {"all pitch inputs wired",
         Build({{0, O}, {5, E}, {6, D}},
               {{5, kMain, 0, 1}, {5, kMain, 0, 2}, {5, kMain, 0, 3}, {0, kMain, 6, 1}}),
         "x........."},
        {"a voice chosen not to follow", fixedVoice, ".........."},
        {"a filter chosen to follow, and an envelope that cannot", trackedFilter, "12........"},
        {"an LFO chosen to follow", chosenLfo, "11........"},
    };
    for (const Case& c : cases) EXPECT_EQ(Shown(KeyRuleOf(c.cells)), c.expected) << c.name;

    // The default is told apart from the choice, so the dialog can show both.
    EXPECT_TRUE(KeyRuleOf(fixedVoice)[0].ByDefault);
    EXPECT_FALSE(KeyRuleOf(trackedFilter)[1].ByDefault);
}

TEST(KeyRule, TransposesTheFollowingConstants) {
    // Voice 0 at 6000 on Frequency; voice 1 with its Frequency wired, so its Freq mod 1 moves;
    // LFO 2 moves voice 0's pulse width and must stay where it is.
    Patch cells = Build({{0, O}, {1, O}, {2, O}, {5, E}, {6, D}, {7, D}},
                        {{5, kMain, 1, 1}, {2, kMain, 0, 4}, {0, kMain, 6, 1}, {1, kMain, 7, 1}});
    cells[1].InputLevel[2] = 300;
    cells[2].InputLevel[1] = 500;

    TransposedPatch same = TransposePatch(cells, kDefaultReferenceKey);
    ASSERT_TRUE(same.Ok());
    EXPECT_TRUE(SamePatch(same.Cells, cells));

    TransposedPatch up = TransposePatch(cells, 72);
    ASSERT_TRUE(up.Ok());
    Patch expected = cells;
    expected[0].InputLevel[1] = 7200;
    expected[1].InputLevel[2] = 1500;
    EXPECT_TRUE(SamePatch(up.Cells, expected));

    // A Freq mod input may go below zero; the reference key sets where the patch sounds as saved.
    KeySettings settings = KeySettingsOf(cells);
    settings.Reference = 48;
    ApplyKeySettings(cells, settings);
    ASSERT_EQ(ReferenceKey(cells), 48);
    EXPECT_EQ(KeyOffset(cells, 36), -1200);
    TransposedPatch down = TransposePatch(cells, 36);
    ASSERT_TRUE(down.Ok());
    EXPECT_EQ(down.Cells[0].InputLevel[1], 4800);
    EXPECT_EQ(down.Cells[1].InputLevel[2], -900);
    EXPECT_EQ(down.Cells[2].InputLevel[1], 500);
}

TEST(KeyRule, ReportsWhatCannotFollow) {
    // Voice 0 near the top of its range; voice 1 with all three pitch inputs wired.
    Patch cells = Build(
        {{0, O}, {1, O}, {5, E}, {6, D}, {7, D}},
        {{5, kMain, 1, 1}, {5, kMain, 1, 2}, {5, kMain, 1, 3}, {0, kMain, 6, 1}, {1, kMain, 7, 1}});
    cells[0].Identifier = "Lead";
    cells[0].InputLevel[1] = 11500;

    // Up to the top of the range the key is played; beyond it, it is reported and not folded.
    TransposedPatch top = TransposePatch(cells, 65);
    ASSERT_TRUE(top.Ok());
    EXPECT_EQ(top.Cells[0].InputLevel[1], 12000);
    TransposedPatch over = TransposePatch(cells, 66);
    ASSERT_FALSE(over.Ok());
    ASSERT_EQ(over.OutOfRange.size(), 1u);
    EXPECT_EQ(KeyProblemText(cells, over.OutOfRange[0], 66),
              "Module [ 1, 1] (Lead) input 1 (Frequency) would be 12100 at key 66, outside 0 "
              "... 12000");
    EXPECT_TRUE(TransposePatch(cells, 5).Ok());
    cells[0].InputLevel[1] = 5000;
    TransposedPatch under = TransposePatch(cells, 9);
    ASSERT_EQ(under.OutOfRange.size(), 1u);
    EXPECT_EQ(under.OutOfRange[0].Level, -100);
    // Keys far outside a keyboard are reported too, not wrapped.
    EXPECT_EQ(TransposePatch(cells, 2147483647).OutOfRange.at(0).Level, 2147483647);

    // The voice that cannot follow is named in every transposition, which goes on without it.
    EXPECT_EQ(over.Unable, std::vector<int>{1});
    TransposedPatch unable = TransposePatch(cells, 62);
    EXPECT_TRUE(unable.Ok());
    EXPECT_EQ(unable.Unable, std::vector<int>{1});
    EXPECT_TRUE(SamePatch(unable.Cells, [&] {
        Patch expected = cells;
        expected[0].InputLevel[1] = 5200;
        return expected;
    }()));
    EXPECT_EQ(UnableText(cells, 1),
              "Module [ 1, 2] follows the key but its pitch inputs are all wired");
}

TEST(KeyRule, NamesKeys) {
    EXPECT_EQ(KeyName(60), "C4");
    EXPECT_EQ(KeyName(69), "A4");
    EXPECT_EQ(KeyName(0), "C-1");
    EXPECT_EQ(KeyName(127), "G9");
    EXPECT_EQ(KeyName(61), "C#4");
}

std::string FileText(const std::string& path) {
    return testing_support::ReadBytes(path);
}

// The rule lives in the cells, so it moves and is undone with them, and in a text file beside
// the project when it is saved: the project file's bytes are those of the patch without it.
TEST(KeyRuleStorage, SavedBesideTheProjectWithItsBackup) {
    testing_support::TempFolder folder;
    const Patch plain = Build({{0, O}, {1, F}, {2, D}}, {{0, kMain, 1, 1}, {1, kMain, 2, 1}});
    Patch cells = plain;
    KeySettings settings = KeySettingsOf(cells);
    settings.Reference = 57;
    settings.Choices[0] = KeyChoice::Fixed;
    settings.Choices[1] = KeyChoice::Follows;
    ApplyKeySettings(cells, settings);

    const std::string path = folder / "SONG.CVN";
    ASSERT_EQ(WriteProjectAndKeyFile(path, cells), FileResult::Done);
    std::string plainBytes;
    ASSERT_TRUE(EncodeProject(plain, plainBytes));
    EXPECT_EQ(FileText(path), plainBytes);
    EXPECT_EQ(KeyFilePath(path), folder / "SONG.CVN.keys");
    EXPECT_EQ(FileText(KeyFilePath(path)),
              "Corvane key rule 1\nreference 57\ncell 0 fixed\ncell 1 follows\n");

    // Saving again over it keeps the first rule with the backup.
    Patch second = cells;
    KeySettings other = settings;
    other.Reference = 64;
    other.Choices[0] = KeyChoice::Default;
    ApplyKeySettings(second, other);
    ASSERT_EQ(WriteProjectAndKeyFile(path, second), FileResult::Done);
    auto open = [](const std::string& project) {
        Patch read = EmptyPatch();
        EXPECT_EQ(ReadProjectFile(project, read), FileResult::Done) << project;
        EXPECT_EQ(ReadKeyFile(project, read), "") << project;
        return read;
    };
    Patch read = open(path);
    const Patch backup = open(BackupPath(path));
    EXPECT_TRUE(SamePatch(read, second));
    EXPECT_TRUE(SamePatch(backup, cells));
    EXPECT_EQ(Shown(KeyRuleOf(read)), "12........");

    // Back at the default rule the key file goes; the backup keeps the rule it had.
    ASSERT_EQ(WriteProjectAndKeyFile(path, plain), FileResult::Done);
    EXPECT_FALSE(std::filesystem::exists(KeyFilePath(path)));
    EXPECT_TRUE(SamePatch(open(BackupPath(path)), second));
    // A new project has no backup, so an older backup's key file goes with the older backup.
    const std::string fresh = folder / "SONG.NEW";
    ASSERT_EQ(WriteProjectAndKeyFile(fresh, cells), FileResult::Done);
    EXPECT_FALSE(std::filesystem::exists(BackupPath(path) + ".keys"));
    EXPECT_TRUE(SamePatch(open(fresh), cells));

    // A module moved keeps its choice; the reference stays while any module carries it.
    std::optional<PatchChange> move = MoveChange(read, 1, 8);
    ASSERT_TRUE(move);
    Redo(read, *move);
    EXPECT_EQ(StoredKeyChoice(read[8]), KeyChoice::Follows);
    DeleteModule(read, 0);
    DeleteModule(read, 2);
    EXPECT_EQ(ReferenceKey(read), 64);
    EXPECT_EQ(EncodeKeyFile(KeySettingsOf(read)),
              "Corvane key rule 1\nreference 64\ncell 8 follows\n");

    // The Keyboard dialog's result is one step of undo, and no step when nothing changes.
    std::optional<PatchChange> change = KeySettingsChange(cells, other);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->Name, "Change keyboard");
    Patch undone = second;
    Undo(undone, *change);
    EXPECT_TRUE(SamePatch(undone, cells));
    EXPECT_FALSE(KeySettingsChange(cells, settings));
    other.Reference = 128;
    EXPECT_FALSE(KeySettingsChange(cells, other));
}

TEST(KeyRuleStorage, OldProjectsGetTheDefaultRuleAndStayAsTheyWere) {
    testing_support::TempFolder folder;
    for (const examples::ExampleProject& example : examples::ExampleProjects()) {
        const std::string path = JoinPath(CORVANE_EXAMPLES_DIR, example.FileName);
        Patch cells = EmptyPatch();
        ASSERT_EQ(ReadProjectFile(path, cells), FileResult::Done) << path;
        EXPECT_EQ(ReadKeyFile(path, cells), "") << path;
        EXPECT_EQ(ReferenceKey(cells), kDefaultReferenceKey) << path;
        // Saved again, by the default rule, it is byte for byte what it was, with nothing beside.
        // Examples may sit in a folder of their own; the copy goes beside the others.
        const std::string copy =
            folder / std::filesystem::path(example.FileName).filename().string();
        ASSERT_EQ(WriteProjectAndKeyFile(copy, cells), FileResult::Done);
        EXPECT_EQ(FileText(copy), FileText(path)) << path;
        EXPECT_FALSE(std::filesystem::exists(KeyFilePath(copy))) << path;
    }
    // The sync lead's master and voice both follow; its envelope does not.
    Patch sync = EmptyPatch();
    ASSERT_EQ(ReadProjectFile(JoinPath(CORVANE_EXAMPLES_DIR, "sync-lead.CVN"), sync),
              FileResult::Done);
    int following = 0;
    for (const CellKeyRule& r : KeyRuleOf(sync)) following += r.Moves();
    EXPECT_EQ(following, 2);

    // Whatever a project holds in the parameter position no module uses is kept as it stands
    // and means nothing to the rule, whatever rule is saved beside it.
    for (std::int16_t stored : {std::int16_t(-7), std::int16_t(0x40d), std::int16_t(5)}) {
        Patch foreign = Build({{0, O}, {1, D}}, {{0, kMain, 1, 1}});
        foreign[0].Params[kParamCount] = stored;
        EXPECT_EQ(StoredKeyChoice(foreign[0]), KeyChoice::Default) << stored;
        EXPECT_EQ(ReferenceKey(foreign), kDefaultReferenceKey) << stored;
        EXPECT_EQ(Shown(KeyRuleOf(foreign)), "1.........") << stored;
        KeySettings settings = KeySettingsOf(foreign);
        settings.Reference = 40;
        settings.Choices[0] = KeyChoice::Fixed;
        ApplyKeySettings(foreign, settings);
        const std::string path = folder / "foreign.CVN";
        ASSERT_EQ(WriteProjectAndKeyFile(path, foreign), FileResult::Done);
        Patch read = EmptyPatch();
        ASSERT_EQ(ReadProjectFile(path, read), FileResult::Done);
        EXPECT_EQ(read[0].Params[kParamCount], stored);
        EXPECT_EQ(ReadKeyFile(path, read), "");
        EXPECT_EQ(ReferenceKey(read), 40) << stored;
        EXPECT_EQ(StoredKeyChoice(read[0]), KeyChoice::Fixed) << stored;
    }
}

// A key file that is wrong in any field names the line and leaves the default rule; the
// project is read all the same.
TEST(KeyRuleStorage, BadKeyFilesFallBackToTheDefaultRule) {
    testing_support::TempFolder folder;
    const Patch cells =
        Build({{0, O}, {1, F}, {2, D}, {3, E}}, {{0, kMain, 1, 1}, {1, kMain, 2, 1}});
    const std::string path = folder / "BAD.CVN";
    ASSERT_EQ(WriteProjectFile(path, cells), FileResult::Done);
    const std::string head = "Corvane key rule 1\n";
    struct Case {
        std::string text, why;
    };
    const Case cases[] = {
        {"", "line 1: not a Corvane key rule file"},
        {"reference 57\n", "line 1: not a Corvane key rule file"},
        {"Corvane key rule 2\nreference 57\n", "line 1: version \"2\" is not known"},
        {head, "no \"reference\" line"},
        {head + "cell 0 fixed\n", "no \"reference\" line"},
        {head + "reference 128\n", "line 2: reference \"128\" is not a key from 0 to 127"},
        {head + "reference -1\n", "line 2: reference \"-1\" is not a key"},
        {head + "reference 57\r\n", "line 2: reference \"57\r\" is not a key"},
        {head + "reference  57\n", "line 2: \"reference\" takes one key number"},
        {head + "reference 57\nreference 58\n", "line 3: a second reference"},
        {head + "reference 57\n\ncell 0 fixed\n", "line 3: an empty line"},
        {head + "reference 57\ncell 10 fixed\n", "line 3: cell \"10\" is not a cell number"},
        {head + "reference 57\ncell 0 follow\n",
         "line 3: choice \"follow\" is neither follows nor fixed"},
        {head + "reference 57\ncell 0\n", "line 3: \"cell\" takes a cell number and a choice"},
        {head + "reference 57\ncell 0 fixed\ncell 0 follows\n", "line 4: cell 0 is named twice"},
        {head + "reference 57\ncell 3 follows\n",
         "line 3: cell 3 holds no oscillator or low-pass filter"},
        {head + "reference 57\ncell 5 follows\n",
         "line 3: cell 5 holds no oscillator or low-pass filter"},
        {head + "key 57\n", "line 2: unknown entry \"key\""},
        {std::string(70000, 'x'), "larger than any key rule file"},
    };
    for (const Case& c : cases) {
        testing_support::WriteBytes(KeyFilePath(path), c.text);
        Patch read = EmptyPatch();
        ASSERT_EQ(ReadProjectFile(path, read), FileResult::Done);
        const std::string message = ReadKeyFile(path, read);
        EXPECT_EQ(message.rfind("Error reading the key rule " + KeyFilePath(path) + ": ", 0), 0u)
            << message;
        EXPECT_NE(message.find(c.why), std::string::npos) << c.text << " -> " << message;
        EXPECT_TRUE(SamePatch(read, cells)) << c.text;
    }
    // The writer's text, also without its last line end, is read back exactly.
    KeySettings settings;
    settings.Reference = 0;
    settings.Choices[1] = KeyChoice::Follows;
    std::string text = EncodeKeyFile(settings);
    for (std::string_view written :
         {std::string_view(text), std::string_view(text).substr(0, text.size() - 1)}) {
        KeySettings read;
        std::string why;
        ASSERT_TRUE(DecodeKeyFile(written, cells, read, &why)) << why;
        EXPECT_EQ(read.Reference, 0);
        EXPECT_EQ(read.Choices, settings.Choices);
    }
    // A folder where the key file would be is reported, not waited on or taken for none.
    std::filesystem::remove(KeyFilePath(path));
    std::filesystem::create_directory(KeyFilePath(path));
    Patch read = EmptyPatch();
    ASSERT_EQ(ReadProjectFile(path, read), FileResult::Done);
    EXPECT_NE(ReadKeyFile(path, read).find("not a regular file"), std::string::npos);
}

}  // namespace
}  // namespace corvane

// Tests of the key rule: which modules follow the key, the patch transposed, and how the rule is
// kept in project files.
#include "key_rule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "example_patches.h"
#include "paths.h"
#include "project_file.h"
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

// The rule lives in the cells: it is saved, read back, moved and undone with them.
TEST(KeyRuleStorage, RoundTripsThroughProjectFilesAndBackups) {
    testing_support::TempFolder folder;
    Patch cells = Build({{0, O}, {1, F}, {2, D}}, {{0, kMain, 1, 1}, {1, kMain, 2, 1}});
    KeySettings settings = KeySettingsOf(cells);
    settings.Reference = 57;
    settings.Choices[0] = KeyChoice::Fixed;
    settings.Choices[1] = KeyChoice::Follows;
    ApplyKeySettings(cells, settings);

    const std::string path = folder / "SONG.CVN";
    ASSERT_EQ(WriteProjectFile(path, cells), FileResult::Done);
    // Saving again over it (Save, or Save As onto it) keeps the first rule in the backup.
    Patch second = cells;
    KeySettings other = settings;
    other.Reference = 64;
    other.Choices[0] = KeyChoice::Default;
    ApplyKeySettings(second, other);
    ASSERT_EQ(WriteProjectFile(path, second), FileResult::Done);

    Patch read = EmptyPatch(), backup = EmptyPatch();
    ASSERT_EQ(ReadProjectFile(path, read), FileResult::Done);
    ASSERT_EQ(ReadProjectFile(BackupPath(path), backup), FileResult::Done);
    EXPECT_EQ(KeySettingsOf(read).Reference, 64);
    EXPECT_EQ(KeySettingsOf(read).Choices, other.Choices);
    EXPECT_EQ(KeySettingsOf(backup).Reference, 57);
    EXPECT_EQ(KeySettingsOf(backup).Choices, settings.Choices);
    EXPECT_EQ(Shown(KeyRuleOf(read)), "12........");

    // A module moved keeps its choice; the reference stays while any module carries it.
    std::optional<PatchChange> move = MoveChange(read, 1, 8);
    ASSERT_TRUE(move);
    Redo(read, *move);
    EXPECT_EQ(StoredKeyChoice(read[8]), KeyChoice::Follows);
    DeleteModule(read, 0);
    DeleteModule(read, 2);
    EXPECT_EQ(ReferenceKey(read), 64);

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
    for (const examples::ExampleProject& example : examples::ExampleProjects()) {
        const std::string path = JoinPath(CORVANE_EXAMPLES_DIR, example.FileName);
        Patch cells = EmptyPatch();
        ASSERT_EQ(ReadProjectFile(path, cells), FileResult::Done) << path;
        EXPECT_EQ(ReferenceKey(cells), kDefaultReferenceKey) << path;
        // Confirming the default rule changes no byte of the file.
        ApplyKeySettings(cells, KeySettingsOf(cells));
        std::string before, after;
        ASSERT_TRUE(EncodeProject(example.Cells, before));
        ASSERT_TRUE(EncodeProject(cells, after));
        EXPECT_EQ(after, before) << path;
    }
    // The sync lead's master and voice both follow; its envelope does not.
    Patch sync = EmptyPatch();
    ASSERT_EQ(ReadProjectFile(JoinPath(CORVANE_EXAMPLES_DIR, "sync-lead.CVN"), sync),
              FileResult::Done);
    int following = 0;
    for (const CellKeyRule& r : KeyRuleOf(sync)) following += r.Moves();
    EXPECT_EQ(following, 2);

    // Numbers some other program left in the unused position read as the default, and stay.
    Patch foreign = Build({{0, O}, {1, D}}, {{0, kMain, 1, 1}});
    for (std::int16_t stored : {std::int16_t(-7), std::int16_t(0x403), std::int16_t(3)}) {
        foreign[0].Params[kKeyRuleParam] = stored;
        EXPECT_EQ(StoredKeyChoice(foreign[0]), KeyChoice::Default) << stored;
        EXPECT_EQ(ReferenceKey(foreign), kDefaultReferenceKey) << stored;
        EXPECT_EQ(Shown(KeyRuleOf(foreign)), "1.........") << stored;
        EXPECT_FALSE(KeySettingsChange(foreign, KeySettingsOf(foreign))) << stored;
    }
}

}  // namespace
}  // namespace corvane

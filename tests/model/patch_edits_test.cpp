// Tests of the main window's edits without a window: what a drop does, the questions asked,
// a module dialog's result taken over and an input disconnected.
#include "editor/model/patch_edits.h"

#include <gtest/gtest.h>

#include "editor/model/catalogue.h"

namespace corvane {
namespace {

// An oscillator in 0 feeding a filter in 1, and an empty grid around them.
Patch TwoModules() {
    Patch cells = EmptyPatch();
    PlaceModule(cells, 0, kOscillator);
    PlaceModule(cells, 1, kLowPassFilter);
    cells[1].InputSource[1] = {0, 1};
    return cells;
}

TEST(PatchEdits, DecideDrop) {
    const Patch cells = TwoModules();
    struct Case {
        const char* name;
        int source, target;
        DropAction action;
        bool asksFeedback;
    };
    const Case cases[] = {
        {"on an empty cell moves", 0, 7, DropAction::Move, false},
        {"on another module connects", 0, 1, DropAction::Connect, false},
        {"backwards connects too", 1, 0, DropAction::Connect, false},
        {"on itself asks about feedback", 1, 1, DropAction::Connect, true},
        {"an empty source is refused", 5, 1, DropAction::Refuse, false},
        {"an empty cell on itself is refused", 5, 5, DropAction::Refuse, false},
        {"a source outside the grid", -1, 1, DropAction::Refuse, false},
        {"a target outside the grid", 0, kCellCount, DropAction::Refuse, false},
    };
    for (const Case& c : cases) {
        const DropOutcome outcome = DecideDrop(cells, c.source, c.target);
        EXPECT_EQ(outcome.Action, c.action) << c.name;
        EXPECT_EQ(outcome.AsksFeedback, c.asksFeedback) << c.name;
    }
}

TEST(PatchEdits, QuestionsNameTheModuleByItsLabel) {
    CellRecord cell = TwoModules()[0];
    EXPECT_EQ(FeedbackQuestion(cell), "Do you really want this module to feed back on to itself?");
    EXPECT_EQ(DeleteQuestion(cell), "Delete module?");
    cell.Identifier = "Bass";
    EXPECT_EQ(FeedbackQuestion(cell),
              "Do you really want module 'Bass' to feed back on to itself?");
    EXPECT_EQ(DeleteQuestion(cell), "Delete module 'Bass'?");
}

TEST(PatchEdits, ModuleSettingsNeverChangeTheTypeOrTheSources) {
    Patch cells = TwoModules();
    const Patch before = cells;
    CellRecord edited = cells[1];
    edited.Identifier = "Filter";
    edited.Params[1] = 1;
    edited.InputLevel[2] = 300;
    edited.TypeCode = kOscillator;   // a dialog may not turn the module into another one
    edited.InputSource[1] = {};      // nor disconnect it
    edited.InputSource[2] = {1, 1};  // nor connect it
    ApplyModuleSettings(cells, 1, edited);
    EXPECT_EQ(cells[1].Identifier, "Filter");
    EXPECT_EQ(cells[1].Params[1], 1);
    EXPECT_EQ(cells[1].InputLevel[2], 300);
    EXPECT_EQ(cells[1].TypeCode, kLowPassFilter);
    EXPECT_EQ(cells[1].InputSource, before[1].InputSource);
    EXPECT_TRUE(cells[0].SameContents(before[0]));
}

TEST(PatchEdits, RemovingAnInputGivesBackItsSource) {
    Patch cells = TwoModules();
    const Patch before = cells;
    EXPECT_EQ(RemoveInput(cells, 1, 1), (SourceRef{0, 1}));
    EXPECT_EQ(cells[1].InputSource[1], SourceRef{});
    EXPECT_EQ(RemoveInput(cells, 1, 1), SourceRef{});  // already free: nothing to put back
    cells[1].InputSource[1] = {0, 1};
    EXPECT_TRUE(SamePatch(cells, before));
}

TEST(PatchEdits, AMoveIsUndoneByTheMoveBack) {
    Patch cells = TwoModules();
    cells[0].InputSource[1] = {0, 2};  // the oscillator's own feedback follows it too
    const Patch before = cells;
    ASSERT_TRUE(MoveModule(cells, 0, 9));
    EXPECT_EQ(cells[1].InputSource[1], (SourceRef{9, 1}));
    EXPECT_EQ(cells[9].InputSource[1], (SourceRef{9, 2}));
    ASSERT_TRUE(MoveModule(cells, 9, 0));
    EXPECT_TRUE(SamePatch(cells, before));
}

}  // namespace
}  // namespace corvane

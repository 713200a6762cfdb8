// Tests of the catalogue, the default records and the edits of the grid.
#include "editor/model/patch.h"

#include <gtest/gtest.h>

#include "editor/model/editor_state.h"

namespace corvane {
namespace {

// Names are indexed by input or output number, counted from 1, so with five inputs the last name
// is at index 5.
TEST(Catalogue, NamesInputsAndOutputs) {
    const ModuleTypeEntry& osc = CatalogueEntry(kOscillator);
    EXPECT_EQ(osc.DisplayName, "Oscillator");
    EXPECT_EQ(osc.InputCount, 5);
    EXPECT_EQ(osc.InputNames[5], "Sync input");
    EXPECT_EQ(osc.OutputNames[2], "Sync output");
    EXPECT_EQ(CatalogueEntry(kLowPassFilter).InputNames[2], "Cut-off freq");
    EXPECT_EQ(CatalogueEntry(kEnvelopeGenerator).InputCount, 1);
    EXPECT_EQ(CatalogueEntry(kFileDump).OutputCount, 0);
    EXPECT_EQ(CatalogueEntry(3).InputCount, 0);  // a menu-only type has no entry
    EXPECT_FALSE(IsCellType(9));
}

// The loop starts at 1 because inputs are numbered from 1. A default SourceRef stands for an input
// with nothing connected.
TEST(Patch, EmptyPatchHasNoModulesAndNoConnections) {
    for (const CellRecord& cell : EmptyPatch()) {
        EXPECT_EQ(cell.TypeCode, kEmptyCell);
        for (int i = 1; i <= kMaxInputs; ++i) EXPECT_EQ(cell.InputSource[i], SourceRef{});
    }
}

TEST(Patch, PlacingGivesTheTypesDefaults) {
    Patch patch = EmptyPatch();
    // Leftovers are planted first, to show that placing replaces the whole record: neither the old
    // label nor the old wire may survive.
    patch[0].Identifier = "old";
    patch[0].InputSource[1] = {4, 1};
    ASSERT_TRUE(PlaceModule(patch, 0, kOscillator));
    EXPECT_EQ(patch[0].Identifier, "");
    EXPECT_EQ(patch[0].InputSource[1], SourceRef{});
    // Six entries for five inputs: index 0 is no input and stays 0. The oscillator's defaults are
    // thus 6000 at inputs 1 and 4.
    EXPECT_EQ(patch[0].InputLevel, (std::array<std::int16_t, 6>{0, 6000, 0, 0, 6000, 0}));
    EXPECT_EQ(patch[0].InputUnit, (std::array<std::int16_t, 6>{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(patch[0].Params[kOscWaveform], 0);
    EXPECT_EQ(patch[0].Params[kOscBipolar], 1);

    ASSERT_TRUE(PlaceModule(patch, 1, kEnvelopeGenerator));
    EXPECT_EQ(patch[1].Params[kEnvStepCount], 8);
    EXPECT_EQ(patch[1].Params[kEnvLevelUnit], 8);
    // The two runs are offset differently. Levels lie just after the start level, so step 1 is at
    // kEnvStartLevel + 1, while times begin at kEnvFirstTime itself, so step 1 is at kEnvFirstTime
    // + 0.
    for (int j = 1; j <= 8; ++j) {
        EXPECT_EQ(patch[1].Params[kEnvStartLevel + j], 0);
        EXPECT_EQ(patch[1].Params[kEnvFirstTime + j - 1], 100);
    }

    ASSERT_TRUE(PlaceModule(patch, 2, kFileDump));
    EXPECT_EQ(patch[2].SampleFileName, "SOUND.WAV");
    EXPECT_EQ(patch[2].Params[kFileDumpFormat], 0);

    ASSERT_TRUE(PlaceModule(patch, 3, kLowPassFilter));
    EXPECT_EQ(patch[3].InputLevel, (std::array<std::int16_t, 6>{0, 0, 12000, 0, 0, 6000}));

    // Type 2 cannot be placed in a cell. The refusal must also leave the cell empty, not half
    // filled.
    EXPECT_FALSE(PlaceModule(patch, 4, 2));
    EXPECT_FALSE(patch[4].IsOccupied());
}

// Cells 3 (oscillator) and 7 (filter) and 9 (filter), wired among themselves.
Patch WiredPatch() {
    // Shared by the delete and move tests. Two wires leave the oscillator for the filter in 7, one
    // comes back to the oscillator itself, and one runs from 9 to 7 without touching cell 3, so
    // that it shows whether unrelated wires are left alone.
    Patch patch = EmptyPatch();
    PlaceModule(patch, 3, kOscillator);
    PlaceModule(patch, 7, kLowPassFilter);
    PlaceModule(patch, 9, kLowPassFilter);
    patch[7].InputSource[1] = {3, 1};
    patch[7].InputSource[2] = {3, 2};
    patch[7].InputSource[3] = {9, 1};
    patch[3].InputSource[2] = {3, 2};  // feedback
    return patch;
}

TEST(Patch, ConnectionIsStoredAtItsDestinationOnly) {
    EditorState state;
    PlaceModule(state.Cells, 3, kOscillator);
    PlaceModule(state.Cells, 7, kLowPassFilter);
    // A copy taken before connecting, since the source cell's record must not change: the wire is
    // written at the destination alone.
    const CellRecord before = state.Cells[3];
    // Pending ends are {cell, number}: here output 2 of cell 3, then input 2 of cell 7.
    state.PendingSource = {3, 2};
    state.PendingDestination = {7, 2};
    ASSERT_TRUE(MakeConnection(state));
    EXPECT_EQ(state.Cells[7].InputSource[2], (SourceRef{3, 2}));
    EXPECT_TRUE(state.Cells[3].SameContents(before));
    // A finished connection clears both pending ends, so the next one starts from nothing.
    EXPECT_EQ(state.PendingSource.Cell, kNoSource);
    EXPECT_EQ(state.PendingDestination.Number, kNoSource);
}

// In the first two cases just one end is wrong and the other names something that exists, so each
// end's check is tried by itself.
TEST(Patch, MakeConnectionRefusesEndsTheTypesDoNotHave) {
    struct Case {
        const char* name;
        PendingEnd source, destination;
    };
    const Case cases[] = {
        {"filter has no sync output", {7, 2}, {3, 1}},
        {"file dump has no second input", {3, 1}, {5, 2}},
        {"empty source cell", {0, 1}, {7, 1}},
        {"nothing pending", {}, {}},
    };
    for (const Case& c : cases) {
        EditorState state;
        PlaceModule(state.Cells, 3, kOscillator);
        PlaceModule(state.Cells, 5, kFileDump);
        PlaceModule(state.Cells, 7, kLowPassFilter);
        // Taken after the modules are placed, so the comparison shows only what MakeConnection
        // did.
        const Patch before = state.Cells;
        state.PendingSource = c.source;
        state.PendingDestination = c.destination;
        EXPECT_FALSE(MakeConnection(state)) << c.name;
        EXPECT_TRUE(SamePatch(state.Cells, before)) << c.name;
        // The pending source is dropped on refusal too, so a failed attempt cannot leak into the
        // next one.
        EXPECT_EQ(state.PendingSource.Cell, kNoSource) << c.name;
    }
}

// Here the filter has inputs 1 and 2 taken and the envelope has its one input taken, which gives a
// partly free and a full destination.
TEST(Patch, ConnectionChoicesOfferOnlyFreeInputs) {
    Patch patch = EmptyPatch();
    PlaceModule(patch, 0, kOscillator);
    PlaceModule(patch, 1, kLowPassFilter);
    PlaceModule(patch, 2, kEnvelopeGenerator);
    PlaceModule(patch, 3, kFileDump);
    patch[1].InputSource[1] = {0, 1};
    patch[1].InputSource[2] = {0, 2};
    patch[2].InputSource[1] = {0, 2};

    ConnectionChoice toFilter = ConnectionChoices(patch, 0, 1);
    EXPECT_EQ(toFilter.OutputCount, 2);
    // InputCount is the number the type has, taken ones included: five here, although only 3, 4
    // and 5 are free. Whether an input can be offered is told by InputFree.
    EXPECT_EQ(toFilter.InputCount, 5);
    EXPECT_FALSE(toFilter.InputFree[1]);
    EXPECT_FALSE(toFilter.InputFree[2]);
    EXPECT_TRUE(toFilter.InputFree[3] && toFilter.InputFree[4] && toFilter.InputFree[5]);
    EXPECT_EQ(toFilter.FirstFreeInput, 3);
    EXPECT_TRUE(toFilter.Possible());

    struct Case {
        const char* name;
        int source, destination;
    };
    // Possible() must be false both when the modules have no free pair of ends and when a cell is
    // empty or outside the grid, so callers need not check the cells first.
    const Case impossible[] = {
        {"envelope's only input is taken", 0, 2},
        {"file dump has no outputs", 3, 1},
        {"empty destination", 0, 7},
        {"cell out of the grid", 0, 10},
    };
    for (const Case& c : impossible)
        EXPECT_FALSE(ConnectionChoices(patch, c.source, c.destination).Possible()) << c.name;
}

TEST(Patch, DeletingDisconnectsOnlyWhatTheModuleFed) {
    Patch patch = WiredPatch();
    DeleteModule(patch, 3);
    EXPECT_FALSE(patch[3].IsOccupied());
    // The oscillator fed its own input 2, and that wire must go as well; an empty cell keeps no
    // sources.
    for (int i = 1; i <= kMaxInputs; ++i) EXPECT_EQ(patch[3].InputSource[i], SourceRef{});
    EXPECT_EQ(patch[7].InputSource[1], SourceRef{});
    EXPECT_EQ(patch[7].InputSource[2], SourceRef{});
    // This wire comes from the other filter, so deleting cell 3 must not touch it.
    EXPECT_EQ(patch[7].InputSource[3], (SourceRef{9, 1}));
}

TEST(Patch, MovingRetargetsEveryReferenceAndKeepsOutputNumbers) {
    Patch patch = WiredPatch();
    patch[3].Identifier = "LFO";
    ASSERT_TRUE(MoveModule(patch, 3, 8));
    EXPECT_FALSE(patch[3].IsOccupied());
    EXPECT_EQ(patch[8].Identifier, "LFO");
    EXPECT_EQ(patch[8].InputSource[2], (SourceRef{8, 2}));  // its feedback follows it
    // Only the cell part of a reference changes: {3, 1} becomes {8, 1} and {3, 2} becomes {8, 2},
    // while {9, 1} stays.
    EXPECT_EQ(patch[7].InputSource[1], (SourceRef{8, 1}));
    EXPECT_EQ(patch[7].InputSource[2], (SourceRef{8, 2}));
    EXPECT_EQ(patch[7].InputSource[3], (SourceRef{9, 1}));
    // After the first move the module is in cell 8, so that is the source to use here.
    EXPECT_FALSE(MoveModule(patch, 8, 9));  // occupied target
    EXPECT_FALSE(MoveModule(patch, 0, 1));  // nothing to move
}

// The folder is dropped from the caption and the star comes after the name. A 12-character name is
// shown whole; the 19-character one keeps its first 12 characters, "fifteen-char", followed by
// three dots. The star is not counted in that length.
TEST(EditorState, CaptionShowsNameAndModifiedMark) {
    struct Case {
        const char* file;
        bool modified;
        const char* caption;
    };
    const Case cases[] = {
        {kUntitled, false, "Corvane - (Untitled)"},
        {kUntitled, true, "Corvane - (Untitled)*"},
        {"/home/u/BASS.CVN", false, "Corvane - BASS.CVN"},
        {"/p/TWELVECH.CVN", true, "Corvane - TWELVECH.CVN*"},            // 12 characters
        {"/p/fifteen-chars-x.CVN", false, "Corvane - fifteen-char..."},  // 19 characters
    };
    for (const Case& c : cases) {
        EditorState state;
        state.CurrentFile = c.file;
        state.Modified = c.modified;
        EXPECT_EQ(CaptionText(state), c.caption) << c.file;
    }
}

}  // namespace
}  // namespace corvane

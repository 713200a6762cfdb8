// Tests of the edits as undoable changes: each sequence of edits is done, undone to the start
// and done again, and every step must give back exactly the cells it had.
#include "editor/model/patch_change.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace corvane {
namespace {

using Edit = std::function<std::optional<PatchChange>(const Patch&)>;

// Oscillator 0 feeds filter 1 (audio) and itself (sync, from its sync output); the filter
// feeds File dump 2; envelope 7 feeds the filter's cut-off.
Patch SmallPatch() {
    // Input numbers start at 1 and each wire is kept at the cell it feeds, so InputSource[i] =
    // {cell, output} reads "input i takes that output of that cell". The envelope in cell 7 leaves
    // a gap in the grid, which gives the tests empty cells to move to and to refuse.
    Patch cells = EmptyPatch();
    PlaceModule(cells, 0, kOscillator);
    PlaceModule(cells, 1, kLowPassFilter);
    PlaceModule(cells, 2, kFileDump);
    PlaceModule(cells, 7, kEnvelopeGenerator);
    cells[0].Identifier = "Osc";
    cells[1].InputSource[1] = {0, 1};
    cells[0].InputSource[5] = {0, 2};
    cells[2].InputSource[1] = {1, 1};
    cells[1].InputSource[2] = {7, 1};
    return cells;
}

// Place and the makers below only describe an edit. The change is worked out when the lambda is
// called with a patch, so a later edit in a sequence sees what the earlier ones did. The captures
// are by value because the lambda outlives the maker's arguments.
Edit Place(int cell, int type) {
    return [=](const Patch& p) { return PlaceChange(p, cell, type); };
}
Edit Delete(int cell) {
    return [=](const Patch& p) { return DeleteChange(p, cell); };
}
Edit Move(int from, int to) {
    return [=](const Patch& p) { return MoveChange(p, from, to); };
}
// The arguments are source cell, output, destination cell and input, in that order. The casts are
// needed because braces refuse to narrow an int to 16 bits.
Edit Connect(int s, int o, int d, int i) {
    return [=](const Patch& p) {
        return ConnectChange(p, {std::int16_t(s), std::int16_t(o)},
                             {std::int16_t(d), std::int16_t(i)});
    };
}
// Plays the part of a module dialog: it edits a copy of the record and hands that over whole. The
// cell is indexed directly, so it must lie within the grid.
Edit Rename(int cell, const char* identifier) {
    return [=](const Patch& p) {
        CellRecord edited = p[cell];
        edited.Identifier = identifier;
        edited.Params[1] = 3;
        // A dialog cannot change what the cell is or what feeds it.
        edited.InputSource[1] = {};
        return SettingsChange(p, cell, edited);
    };
}
Edit Disconnect(int cell, int input) {
    return [=](const Patch& p) { return RemoveInputChange(p, cell, input); };
}

// Uses EXPECT rather than ASSERT, so one run reports each cell that differs and not just the
// first.
void ExpectSame(const Patch& actual, const Patch& expected, const std::string& where) {
    for (int k = 0; k < kCellCount; ++k)
        EXPECT_TRUE(actual[k].SameContents(expected[k])) << where << ", cell " << k;
}

// states holds one patch more than changes: states[n] is the patch before changes[n] and states[n
// + 1] the one after it. Undo is therefore compared with states[n] and redo with states[n + 1].
TEST(PatchChange, EditSequencesUndoAndRedoToIdenticalCells) {
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        // What the last patch must hold, beyond coming back whole.
        std::function<void(const Patch&)> check;
    };
    const Case cases[] = {
        {"move a module that feeds others and itself",
         {Move(0, 9)},
         [](const Patch& p) {
             // Both wires that started at cell 0 must now name cell 9, with output numbers kept:
             // {0, 1} becomes {9, 1}, and the module's own sync wire {0, 2} becomes {9, 2} in its
             // new cell.
             EXPECT_EQ(p[1].InputSource[1], (SourceRef{9, 1}));
             EXPECT_EQ(p[9].InputSource[5], (SourceRef{9, 2}));
             EXPECT_FALSE(p[0].IsOccupied());
         }},
        {"delete a module that feeds two inputs",
         {Delete(0)},
         [](const Patch& p) {
             // Input 1 came from the deleted oscillator and is freed. Input 2 comes from the
             // envelope in cell 7 and must survive.
             EXPECT_FALSE(p[1].IsConnected(1));
             EXPECT_TRUE(p[1].IsConnected(2));
         }},
        {"move, then delete where it went, then place there",
         {Move(1, 6), Delete(6), Place(6, kOscillator)},
         [](const Patch& p) {
             // File dump's source followed the filter from {1, 1} to {6, 1} and was cleared when
             // cell 6 was deleted. The new oscillator in cell 6 must not inherit that old wire.
             EXPECT_FALSE(p[2].IsConnected(1));
             EXPECT_EQ(p[6].TypeCode, kOscillator);
         }},
        {"connect over an input, then disconnect another",
         {Connect(7, 1, 0, 1), Disconnect(1, 2), Connect(0, 2, 1, 2)},
         [](const Patch& p) {
             // The three edits touch different inputs. Input 2 of the filter starts as {7, 1}, is
             // freed by the second edit and takes {0, 2} from the third.
             EXPECT_EQ(p[0].InputSource[1], (SourceRef{7, 1}));
             EXPECT_EQ(p[1].InputSource[2], (SourceRef{0, 2}));
         }},
        {"settings keep the sources, then the module moves and back",
         {Rename(1, "Pluck"), Move(1, 5), Move(5, 1)},
         [](const Patch& p) {
             // Rename hands over a record with input 1 cleared, yet the source must still be {0,
             // 1}. The two moves take File dump's source from {1, 1} to {5, 1} and back.
             EXPECT_EQ(p[1].Identifier, "Pluck");
             EXPECT_EQ(p[1].InputSource[1], (SourceRef{0, 1}));
             EXPECT_EQ(p[2].InputSource[1], (SourceRef{1, 1}));
         }},
        {"delete every module, one by one",
         {Delete(2), Delete(1), Delete(0), Delete(7)},
         [](const Patch& p) { ExpectSame(p, EmptyPatch(), "emptied"); }},
    };
    for (const Case& c : cases) {
        Patch cells = SmallPatch();
        // The untouched patch goes in first, so that the last undo has something to be compared
        // with.
        std::vector<Patch> states{cells};
        std::vector<PatchChange> changes;
        for (const Edit& edit : c.edits) {
            std::optional<PatchChange> change = edit(cells);
            // ASSERT and not EXPECT, because the lines below dereference the change, which is
            // undefined for an empty optional.
            ASSERT_TRUE(change) << c.name;
            // Making a change must leave the patch alone; it takes effect through the Redo that
            // follows, so doing an edit for the first time and doing it again share one path.
            ExpectSame(cells, states.back(), std::string(c.name) + ": recording changes nothing");
            Redo(cells, *change);
            changes.push_back(*change);
            states.push_back(cells);
        }
        c.check(cells);
        // n is unsigned, so it is compared before it is decremented: with three changes the body
        // sees 2, 1 and 0, then the loop ends. Newest first is required, since each change was
        // recorded against the patch its predecessors left.
        for (std::size_t n = changes.size(); n-- > 0;) {
            Undo(cells, changes[n]);
            ExpectSame(cells, states[n], std::string(c.name) + ": undo " + std::to_string(n));
        }
        // The undo loop ended at states[0], which is where the first redo has to start.
        for (std::size_t n = 0; n < changes.size(); ++n) {
            Redo(cells, changes[n]);
            ExpectSame(cells, states[n + 1], std::string(c.name) + ": redo " + std::to_string(n));
        }
    }
}

// The names are built from the type's display name and not from the user's label: cell 0 is
// labelled "Osc", but moving it reads "Move Oscillator". A removed input is named by its catalogue
// name.
TEST(PatchChange, NamesSayWhatIsUndone) {
    const Patch cells = SmallPatch();
    struct Case {
        Edit edit;
        const char* name;
    };
    const Case cases[] = {
        {Place(4, kEnvelopeGenerator), "Place Envelope generator"},
        {Delete(1), "Delete Low-pass filter"},
        {Move(0, 9), "Move Oscillator"},
        {Connect(1, 1, 1, 3), "Connect Low-pass filter to Low-pass filter"},
        {Connect(7, 1, 2, 1), "Connect Envelope generator to File dump"},
        {Rename(2, "Out"), "Change File dump"},
        {Disconnect(0, 5), "Remove input Sync input"},
    };
    for (const Case& c : cases) {
        // The changes are made but never applied, so each case starts from the same patch.
        const std::optional<PatchChange> change = c.edit(cells);
        ASSERT_TRUE(change) << c.name;
        EXPECT_EQ(change->Name, c.name);
    }
}

// Covers the ways an edit can be impossible: a type that cannot be placed, a cell outside the
// grid, an empty cell to delete or move, an occupied target, an output or input number the type
// lacks, and an input with nothing to disconnect. Each must give an empty optional rather than a
// change that does nothing.
TEST(PatchChange, RefusedEditsGiveNoChange) {
    const Patch cells = SmallPatch();
    const Edit refused[] = {
        Place(3, 2),         Place(kCellCount, kOscillator),
        Delete(3),           Move(0, 1),
        Move(3, 4),          Move(0, -1),
        Connect(0, 3, 1, 3), Connect(2, 1, 1, 3),
        Connect(0, 1, 1, 6), Disconnect(2, 2),
        Disconnect(3, 1),
    };
    int n = 0;
    for (const Edit& edit : refused) EXPECT_FALSE(edit(cells)) << "edit " << n++;
}

TEST(PatchChange, KeepsOnlyTheCellsThatChanged) {
    const Patch cells = SmallPatch();
    const std::optional<PatchChange> move = MoveChange(cells, 0, 9);
    ASSERT_TRUE(move);
    std::vector<int> changed;
    // The comparison below depends on order as well as content, so the cells must be listed by
    // rising index. Cells 2 and 7 stay out: neither takes anything from cell 0.
    for (const PatchChange::Cell& cell : move->Cells) changed.push_back(cell.Index);
    // The module's old and new cells, and the filter whose input followed it.
    EXPECT_EQ(changed, (std::vector<int>{0, 1, 9}));
}

}  // namespace
}  // namespace corvane

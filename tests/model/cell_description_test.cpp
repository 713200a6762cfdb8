// Tests of a cell told in words, as a screen reader and a tooltip say it.
#include "editor/model/cell_description.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Oscillator in cell 1, 1 feeds the filter "Pluck filter" in 1, 3 and, from its sync output,
// its own sync input; the filter feeds the File dump in 2, 5.
Patch Described() {
    Patch cells = EmptyPatch();
    PlaceModule(cells, 0, kOscillator);
    PlaceModule(cells, 2, kLowPassFilter);
    PlaceModule(cells, 9, kFileDump);
    cells[2].Identifier = "Pluck filter";
    cells[2].InputSource[1] = {0, 1};
    cells[0].InputSource[5] = {0, 2};
    cells[9].InputSource[1] = {2, 1};
    return cells;
}

TEST(CellDescription, NamesTheCellItsModuleAndWhatFeedsIt) {
    const Patch cells = Described();
    struct Case {
        int cell;
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {2, "Cell 1, 3: Low-pass filter Pluck filter, audio input from cell 1, 1",
         "Feeds: main output to cell 2, 5 audio input"},
        {0, "Cell 1, 1: Oscillator, sync input from cell 1, 1 sync output",
         "Feeds: sync output to cell 1, 1 sync input, main output to cell 1, 3 audio input"},
        {9, "Cell 2, 5: File dump, audio input from cell 1, 3", "Feeds nothing"},
        {5, "Cell 2, 1: empty", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellAccessibleName(cells, c.cell), c.name);
        EXPECT_EQ(CellAccessibleDescription(cells, c.cell), c.description) << c.name;
    }
}

TEST(CellDescription, ToolTipListsEveryConnectionInAndOut) {
    const Patch cells = Described();
    EXPECT_EQ(CellToolTip(cells, 2),
              "Low-pass filter Pluck filter\n"
              "audio input from cell 1, 1\n"
              "main output to cell 2, 5 audio input");
    EXPECT_EQ(CellToolTip(cells, 4), "Cell 1, 5: empty");
}

TEST(CellDescription, SourcesThatNameNothingAreLeftOut) {
    // A project file may hold a source outside the grid or an output the source lacks.
    Patch cells = Described();
    cells[9].InputSource[1] = {12, 1};
    cells[2].InputSource[1] = {9, 1};  // a File dump has no outputs
    EXPECT_EQ(CellAccessibleName(cells, 9), "Cell 2, 5: File dump");
    EXPECT_EQ(CellAccessibleName(cells, 2), "Cell 1, 3: Low-pass filter Pluck filter");
    EXPECT_EQ(CellAccessibleDescription(cells, 9), "Feeds nothing");
}

}  // namespace
}  // namespace corvane

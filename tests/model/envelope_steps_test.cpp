// Tests of the envelope's step table: read from a cell, written back, and its total length.
#include "editor/model/envelope_steps.h"

#include <gtest/gtest.h>

#include "editor/model/catalogue.h"

namespace corvane {
namespace {

// Builds a cell with all eight level and time pairs filled but only three active, and checks the
// conversion between a cell's Params and an EnvelopeSteps table in both directions. Levels rise by
// 1000 and times by 10 a step, so a value taken from the wrong slot shows at once. Each test
// starts from a fresh cell.
CellRecord ThreeStepEnvelope() {
    Patch cells = EmptyPatch();
    PlaceModule(cells, 0, kEnvelopeGenerator);
    CellRecord cell = cells[0];
    cell.Params[kEnvStepCount] = 3;
    cell.Params[kEnvStartLevel] = -500;
    for (int j = 1; j <= kEnvMaxSteps; ++j) {
        cell.Params[kEnvStartLevel + j] = static_cast<std::int16_t>(1000 * j);
        // Step 1's time sits at kEnvFirstTime itself, hence the minus one; the levels need none,
        // because kEnvStartLevel + 0 holds the start level.
        cell.Params[kEnvFirstTime + j - 1] = static_cast<std::int16_t>(10 * j);
    }
    return cell;
}

TEST(EnvelopeSteps, ReadsEveryStepAndTotalsOnlyTheActiveOnes) {
    const EnvelopeSteps steps = ReadEnvelopeSteps(ThreeStepEnvelope());
    EXPECT_EQ(steps.StepCount, 3);
    EXPECT_EQ(steps.CurrentStep, 0);
    EXPECT_EQ(steps.StepLevel[0], -500);
    EXPECT_EQ(steps.StepLevel[8], 8000);
    EXPECT_EQ(steps.StepTime[1], 10);
    EXPECT_EQ(steps.StepTime[8], 80);
    EXPECT_EQ(steps.TotalTime(), 10 + 20 + 30);
}

TEST(EnvelopeSteps, ADamagedStepCountIsKeptInRange) {
    // Pairs of stored and expected count: 0 and -3 rise to 1, 9 drops to 8, and the bounds pass
    // unchanged.
    for (const auto& [stored, read] : {std::pair{0, 1}, {-3, 1}, {9, 8}, {8, 8}, {1, 1}}) {
        CellRecord cell = ThreeStepEnvelope();
        cell.Params[kEnvStepCount] = static_cast<std::int16_t>(stored);
        EXPECT_EQ(ReadEnvelopeSteps(cell).StepCount, read) << "stored " << stored;
    }
}

TEST(EnvelopeSteps, WritingBackIsTheExactInverseAndKeepsTheOtherSettings) {
    const CellRecord original = ThreeStepEnvelope();
    CellRecord cell = original;
    WriteEnvelopeSteps(ReadEnvelopeSteps(cell), cell);
    EXPECT_TRUE(cell.SameContents(original));

    EnvelopeSteps steps = ReadEnvelopeSteps(cell);
    steps.StepCount = 2;
    steps.StepLevel[5] = -12000;  // an inactive step is stored as well
    steps.StepTime[2] = 999;
    WriteEnvelopeSteps(steps, cell);
    EXPECT_EQ(cell.Params[kEnvStepCount], 2);
    EXPECT_EQ(cell.Params[kEnvStartLevel + 5], -12000);
    EXPECT_EQ(cell.Params[kEnvFirstTime + 1], 999);
    EXPECT_EQ(cell.Params[kEnvLevelUnit], original.Params[kEnvLevelUnit]);
    EXPECT_EQ(cell.Identifier, original.Identifier);
}

}  // namespace
}  // namespace corvane

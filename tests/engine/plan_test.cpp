// Which runner the plan picks for each group and which step for each member of a mixed group,
// and that the paths the runners choose by the levels are taken: each of these falls back to an
// exact path when it declines, so a path that silently stops being taken shows only here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "block_plan.h"
#include "filter_wavefront.h"
#include "patch_runner.h"
#include "path_counts.h"

namespace corvane {
namespace {

using testing::PatchRunner;

constexpr int SawtoothBipolar = static_cast<int>(TickKind::SawtoothBipolar);

struct PlanCase {
    const char* what;
    const char* patch;  // the description after its sample count
    std::vector<GroupRunner> runners;
    std::vector<int> mixedSteps;  // of the one mixed group, in module order
};

TEST(BlockPlan, PicksEachGroupsRunnerAndEachMixedMembersStep) {
    using enum GroupRunner;
    const PlanCase cases[] = {
        {"an oscillator recorded by the File dump after it",
         "2\n1 1 1\n16 0 /dev/null\n1 6900 1 0 1 0 1 6000 1 0\n0 0 0 1 0 1 0 1 0 1 0\n",
         {OscillatorIntoFileDump, RunBefore},
         {}},
        {"a File dump that reads a later oscillator, a sample late",
         "2\n16 0 /dev/null\n1 1 1\n0 1 0 1 0 1 0 1 0 1 0\n1 6900 1 0 1 0 1 6000 1 0\n",
         {Alone, Alone},
         {}},
        {"two filters feeding each other's cut-off",
         "3\n1 0 1\n5\n5\n1 4500 1 0 1 0 1 6000 1 0\n0 0 0 0 2 0 1 3000 1 0 1 9000\n"
         "0 0 0 0 1 0 1 3000 1 0 1 9000\n",
         {Alone, FilterPair},
         {}},
        {"a pair whose second filter hears the first",
         "3\n1 0 1\n5\n5\n1 4500 1 0 1 0 1 6000 1 0\n0 0 0 0 2 0 1 3000 1 0 1 9000\n"
         "0 1 0 0 1 0 1 3000 1 0 1 9000\n",
         {Alone, Filters},
         {}},
        {"a pair whose cut-off reads the other filter twice",
         "3\n1 0 1\n5\n5\n1 4500 1 0 1 0 1 6000 1 0\n0 0 0 0 2 0 0 2 0 1 0 1 9000\n"
         "0 0 0 0 1 0 1 3000 1 0 1 9000\n",
         {Alone, Filters},
         {}},
        {"filters in series with set cut-offs",
         "3\n1 0 1\n5\n5\n1 4500 1 0 1 0 1 6000 1 0\n0 0 0 1 3000 1 0 1 0 1 9000\n"
         "0 1 0 1 5000 1 0 1 0 1 9000\n",
         {Alone, FilterChain, RunBefore},
         {}},
        {"a filter whose cut-off hears the filter it follows",
         "3\n1 0 1\n5\n5\n1 4500 1 0 1 0 1 6000 1 0\n0 0 0 1 3000 1 0 1 0 1 9000\n"
         "0 1 0 0 1 0 1 0 1 0 1 9000\n",
         {Alone, Alone, Alone},
         {}},
        {"two oscillators feeding each other's pitch",
         "2\n1 0 1\n1 0 1\n0 1 0 1 0 1 0 1 6000 1 0\n0 0 0 1 0 1 0 1 6000 1 0\n",
         {SameKind},
         {}},
        {"an oscillator and two filters in one loop",
         "3\n1 0 1\n5\n5\n0 2 0 1 0 1 0 1 6000 1 0\n0 0 0 0 2 0 1 3000 1 0 1 9000\n"
         "0 0 0 0 1 0 0 0 0 1 0 0 0 0\n",
         {Mixed},
         {OscillatorStepNumber(SawtoothBipolar, 1, false), FilterStepNumber(true, false, true, 0),
          FilterStepNumber(false, true, false, 1)}},
    };
    for (const PlanCase& c : cases) {
        PatchRunner runner;
        ASSERT_TRUE(runner.Load(std::string("1 ") + c.patch)) << c.what << ": " << runner.error();
        const BlockPlan& plan = runner.bus().Blocks;
        const std::string words = DescribePlan(runner.bus());
        ASSERT_EQ(plan.groupCount, static_cast<int>(c.runners.size())) << c.what << "\n" << words;
        for (int g = 0; g < plan.groupCount; ++g) {
            EXPECT_EQ(plan.runner[g], c.runners[g]) << c.what << ", group " << g << "\n" << words;
            if (plan.runner[g] != Mixed) continue;
            ASSERT_EQ(plan.groupStart[g + 1] - plan.groupStart[g],
                      static_cast<int>(c.mixedSteps.size()))
                << c.what;
            for (int p = plan.groupStart[g]; p < plan.groupStart[g + 1]; ++p)
                EXPECT_EQ(plan.mixedStep[p].step, c.mixedSteps[p - plan.groupStart[g]])
                    << c.what << ", module " << plan.members[p] << "\n"
                    << words;
        }
    }
}

TEST(BlockRunners, TakeEveryPathTheLevelsChoose) {
    struct PathCase {
        DataPath path;
        const char* patch;
    };
    const PathCase cases[] = {
        // The pitch reads a slot no module writes, which holds 0.
        {DataPath::HeldPitch,
         "2\n1 0 1\n16 0 /dev/null\n0 7 0 1 0 1 0 1 6000 1 0\n"
         "0 0 0 1 0 1 0 1 0 1 0\n"},
        // Beside an oscillator whose pitch is its own output, and alone.
        {DataPath::SteadyWaveDump,
         "3\n1 1 1\n16 0 /dev/null\n1 0 1\n1 6900 1 0 1 0 1 6000 1 0\n"
         "0 0 0 1 0 1 0 1 0 1 0\n0 2 0 1 0 1 0 1 6000 1 0\n"},
        {DataPath::SteadyWavesOnly,
         "2\n1 1 1\n16 0 /dev/null\n1 6900 1 0 1 0 1 6000 1 0\n0 0 0 1 0 1 0 1 0 1 0\n"},
        {DataPath::MovingPitch,
         "2\n1 1 1\n1 0 1\n1 6000 1 0 1 0 1 6000 1 0\n"
         "0 0 0 1 0 1 0 1 6000 1 0\n"},
        {DataPath::SilentFilters, "1\n5\n1 0 1 3000 1 0 1 0 1 9000\n"},
        {DataPath::SteadyFilter,
         "2\n1 0 1\n5\n1 4500 1 0 1 0 1 6000 1 0\n"
         "0 0 0 1 3000 1 0 1 0 1 9000\n"},
        {DataPath::MovingFilter,
         "2\n1 0 1\n5\n1 4500 1 0 1 0 1 6000 1 0\n"
         "0 0 0 0 0 0 1 0 1 0 1 9000\n"},
        {DataPath::SoundingFilters,
         "3\n1 0 1\n5\n5\n1 4500 1 0 1 0 1 6000 1 0\n0 0 0 0 2 0 1 3000 1 0 1 9000\n"
         "0 0 0 0 1 0 1 3000 1 0 1 9000\n"},
        {DataPath::SeriesFilters,
         "3\n1 0 1\n5\n5\n1 4500 1 0 1 0 1 6000 1 0\n0 0 0 1 3000 1 0 1 0 1 9000\n"
         "0 1 0 1 5000 1 0 1 0 1 9000\n"},
        // Eight filters ringing: some of their samples lie too near a float's rounding.
        {DataPath::SeriesSettled,
         "9\n1 0 1\n5\n5\n5\n5\n5\n5\n5\n5\n1 4500 1 0 1 0 1 6000 1 0\n"
         "0 0 0 1 9000 1 0 1 0 1 9000\n0 1 0 1 8600 1 0 1 0 1 9300\n"
         "0 2 0 1 8200 1 0 1 0 1 9600\n0 3 0 1 7800 1 0 1 0 1 9900\n"
         "0 4 0 1 7400 1 0 1 0 1 10200\n0 5 0 1 7000 1 0 1 0 1 10500\n"
         "0 6 0 1 6600 1 0 1 0 1 10800\n0 7 0 1 6200 1 0 1 0 1 11100\n"},
        // The second filter's cut-off hears the first, whose output moves every sample.
        {DataPath::FreshWeights,
         "3\n1 0 1\n5\n5\n0 2 0 1 0 1 0 1 6000 1 0\n0 0 0 0 2 0 1 3000 1 0 1 9000\n"
         "0 0 0 0 1 0 0 0 0 1 0 0 0 0\n"},
        {DataPath::EnvelopeRamp,
         "1\n7 1 12000 0 200 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
         "1 0 1 0 1 0 1 0 1 0\n"},
        {DataPath::EnvelopeHold,
         "1\n7 1 12000 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
         "1 0 1 0 1 0 1 0 1 0\n"},
    };
    for (const PathCase& c : cases) {
        // Only a wavefront has rounds to settle; a processor without one has none.
        if (c.path == DataPath::SeriesSettled && WavefrontWidth() == 0) continue;
        PatchRunner runner;
        ASSERT_TRUE(runner.Load(std::string("20000 ") + c.patch)) << runner.error();
        for (long long& count : PathCounts) count = 0;
        runner.Run(0, 20000, SampleOrder::Blockwise);
        EXPECT_GT(PathCounts[static_cast<int>(c.path)], 0)
            << "path " << static_cast<int>(c.path) << " not taken by\n"
            << c.patch << DescribePlan(runner.bus());
    }
}

}  // namespace
}  // namespace corvane

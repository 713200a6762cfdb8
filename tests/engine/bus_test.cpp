// Order and feedback on the bus, seen through the outputs and through recorded sample files.
#include <gtest/gtest.h>

#include "file_dump.h"
#include "patch_runner.h"
#include "temp_dir.h"

namespace corvane {
namespace {

using testing::PatchRunner;
using testing::ReadFileBytes;
using testing::TempDir;

std::vector<std::int16_t> RawSamples(const std::string& bytes) {
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    static_cast<unsigned char>(bytes[i + 1]) << 8));
    return samples;
}

TEST(SignalBus, EarlierModulesAreReadNowLaterOnesOneSampleLate) {
    TempDir dir;
    // 0: File dump of module 1; 1: sawtooth at 440 Hz; 2: File dump of module 1.
    const std::string text =
        "4 3\n16 1 " + dir / "before.raw" + "\n1 0 1\n16 1 " + dir / "after.raw" +
        "\n0 1 0 1 0 1 0 1 0 1 0\n1 6900 1 0 1 0 1 6000 1 0\n0 1 0 1 0 1 0 1 0 1 0\n";
    PatchRunner runner;
    ASSERT_TRUE(runner.Load(text)) << runner.error();
    runner.Record(1, 4);
    runner.CloseFiles();
    const std::vector<std::int16_t> saw = {LevelToSample(12000), LevelToSample(11764),
                                           LevelToSample(11523), LevelToSample(11283)};
    EXPECT_EQ(RawSamples(ReadFileBytes(dir / "after.raw")), saw);
    EXPECT_EQ(RawSamples(ReadFileBytes(dir / "before.raw")),
              (std::vector<std::int16_t>{0, saw[0], saw[1], saw[2]}));
}

TEST(SignalBus, OwnOutputIsThePreviousSample) {
    // The oscillator's pitch is its own sawtooth: 0 on sample 0, then full scale.
    PatchRunner runner;
    ASSERT_TRUE(runner.Load("3 1 1 0 1\n0 0 0 1 0 1 0 1 6000 1 0"));
    runner.Record(0, 1);
    EXPECT_EQ(runner.bus().States[0].oscillator.phase, 1000);
    runner.Record(0, 1);
    EXPECT_EQ(runner.bus().States[0].oscillator.phase, 1000 + 1024000);
}

TEST(SignalBus, TwoModulesFeedingEachOther) {
    // Two sawtooth oscillators, each taking its pitch from the other's wave.
    PatchRunner runner;
    ASSERT_TRUE(
        runner.Load("2 2\n1 0 1\n1 0 1\n0 1 0 1 0 1 0 1 6000 1 0\n0 0 0 1 0 1 0 1 6000 1 0\n"));
    const auto& a = runner.bus().States[0].oscillator;
    const auto& b = runner.bus().States[1].oscillator;
    runner.Record(0, 1);
    EXPECT_EQ(a.phase, 1000);     // the later one's output before it ever ran: 0
    EXPECT_EQ(b.phase, 1024000);  // the earlier one's 12000 from this very sample
    runner.Record(0, 1);
    EXPECT_EQ(a.phase, 1000 + 1024000);     // b's 12000 from the sample before
    EXPECT_EQ(b.phase, 1024000 + 1021126);  // a's 11995 of this sample
}

TEST(SignalBus, UnwrittenSlotsReadZeroAndConstantsTheirValue) {
    TempDir dir;
    // Inputs of File dumps: filter sync, envelope sync, File dump main, slot 7 (beyond M),
    // and the constant table's ends.
    std::string text = "3 6\n5\n7 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    for (const char* name : {"a", "b", "c", "d"}) text += "16 1 " + dir / name + "\n";
    text +=
        "1 100 1 0 1 0 1 0 1 0\n1 0 1 0 1 0 1 0 1 0\n"
        "0 0 1 1 0 1 0 1 0 1 0\n0 1 1 1 0 1 0 1 0 1 0\n0 2 0 1 0 1 0 1 0 1 0\n0 7 0 1 0 1 0 1 0 1 "
        "0\n";
    PatchRunner runner;
    ASSERT_TRUE(runner.Load(text)) << runner.error();
    runner.Record(0, 3);
    runner.CloseFiles();
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_EQ(ReadFileBytes(dir / name), std::string(6, '\0')) << name;

    PatchRunner ends;
    ASSERT_TRUE(ends.Load("1 2\n16 1 " + dir / "low" + "\n16 1 " + dir / "high" +
                          "\n1 -12000 1 0 1 0 1 0 1 0\n1 12000 1 0 1 0 1 0 1 0\n"));
    ends.Record(0, 1);
    ends.CloseFiles();
    EXPECT_EQ(ReadFileBytes(dir / "low"), "\x01\x80");
    EXPECT_EQ(ReadFileBytes(dir / "high"), "\xFF\x7F");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST(SignalBus, SteadyAndWiredOscillatorsRenderAlike) {
    // Module 0 holds 6900 (an envelope of no steps); oscillator 1 reads it through the bus, and
    // oscillator 2 has the constant itself, which lets the loop take its steady tick.
    for (const char* wave : {"0 1", "1 1", "2 0", "3 1"}) {
        PatchRunner runner;
        const std::string text = std::string("1 3\n7 0 6900 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n1 ") +
                                 wave + "\n1 " + wave +
                                 "\n1 0 1 0 1 0 1 0 1 0\n0 0 0 1 0 1 0 1 5000 1 0\n"
                                 "1 6900 1 0 1 0 1 5000 1 0\n";
        ASSERT_TRUE(runner.Load(text)) << runner.error();
        EXPECT_EQ(runner.bus().ModuleTable[2].kind, SteadyKind(runner.bus().ModuleTable[1].kind));
        for (int j = 0; j < 12000; ++j) {
            runner.Record(0, 1);
            ASSERT_EQ(runner.bus().OutputTable[1][0], runner.bus().OutputTable[2][0])
                << wave << " @" << j;
            ASSERT_EQ(runner.bus().OutputTable[1][1], runner.bus().OutputTable[2][1])
                << wave << " @" << j;
        }
    }
}

}  // namespace
}  // namespace corvane

// The writer and the engine agree: every description the writer does not refuse is one the
// engine's reader accepts whole, over many patches made of values at and beyond every limit.
#include <gtest/gtest.h>

#include <random>

#include "description_reader.h"
#include "editor/model/description_writer.h"

namespace corvane {
namespace {

class CountingSink final : public ModuleSink {
  public:
    void KeepModule(int, const ModuleEntry&, const RunHeader&) override { ++created; }
    int created = 0;
};

template <typename T, std::size_t N>
T Pick(std::mt19937& random, const T (&values)[N]) {
    return values[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Ordinary values, each now and then replaced by one at or beyond the edge of its range.
Patch RandomPatch(std::mt19937& random) {
    static const std::int16_t kTypes[] = {0, kOscillator, kLowPassFilter, kEnvelopeGenerator,
                                          kFileDump};
    static const std::int16_t kOddTypes[] = {3, 2, 17, -1};
    static const std::int16_t kOddSmall[] = {-1, 0, 4, 8, 9};
    static const std::int16_t kOddTimes[] = {-1, 0, 1};
    static const std::int16_t kLevels[] = {-12000, 0, 6000, 12000};
    static const std::int16_t kOddLevels[] = {-12001, 12001, -32768};
    static const std::int16_t kOddOutputs[] = {0, 3, -1};
    static const char* const kOddNames[] = {"SAME.WAV", "../x", "", "C\r\n1 0 1", ".."};
    std::bernoulli_distribution odd(0.01);
    std::uniform_int_distribution<int> anyCell(0, kCellCount - 1), output(1, 2), steps(1, 8);

    Patch patch = EmptyPatch();
    for (int k = 0; k < kCellCount; ++k) {
        CellRecord& cell = patch[k];
        cell.TypeCode = odd(random) ? Pick(random, kOddTypes) : Pick(random, kTypes);
        cell.Params[kOscWaveform] = odd(random) ? Pick(random, kOddSmall) : output(random) + 1;
        cell.Params[kEnvStepCount] = odd(random) ? Pick(random, kOddSmall) : steps(random);
        for (int j = 0; j < kEnvMaxSteps; ++j)
            cell.Params[kEnvFirstTime + j] = odd(random) ? Pick(random, kOddTimes) : 100;
        for (int i = 1; i <= kMaxInputs; ++i)
            cell.InputLevel[i] = odd(random) ? Pick(random, kOddLevels) : Pick(random, kLevels);
        cell.SampleFileName =
            odd(random) ? Pick(random, kOddNames) : "D" + std::to_string(k) + ".WAV";
    }
    // Connections to occupied cells, now and then to an empty or missing one or a bad output.
    for (CellRecord& cell : patch)
        for (int i = 1; i <= kMaxInputs; ++i) {
            if (!std::bernoulli_distribution(0.3)(random)) continue;
            const int from = odd(random) ? kCellCount : anyCell(random);
            if (from < kCellCount && !patch[from].IsOccupied() && !odd(random)) continue;
            cell.InputSource[i] = {static_cast<std::int16_t>(from),
                                   static_cast<std::int16_t>(odd(random) ? Pick(random, kOddOutputs)
                                                                         : output(random))};
        }
    return patch;
}

TEST(WriterEngineAgreement, WhatTheWriterAcceptsTheEngineReads) {
    std::mt19937 random(20240611);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        Patch patch = RandomPatch(random);
        const Description d = BuildDescription(patch, 100, "/snd");
        if (d.Refused()) continue;
        ++accepted;
        const std::string text = DescriptionText(d);
        StringTextSource source(text);
        DescriptionReader reader(source);
        CountingSink sink;
        RunHeader header;
        ConnectionSpecs connections;
        ASSERT_TRUE(reader.ReadModuleSection(header, sink) &&
                    reader.ReadConnectionSection(header, connections))
            << reader.Error() << "\n"
            << text;
        EXPECT_EQ(sink.created, d.ModuleCount);
    }
    // The sweep must reach both sides of the writer's decision to prove anything.
    EXPECT_GT(accepted, 100);
    EXPECT_LT(accepted, 19000);
}

}  // namespace
}  // namespace corvane

// The block-wise loop against the sample-by-sample one, on random patches with feedback.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "patch_runner.h"
#include "temp_dir.h"

namespace corvane {
namespace {

using testing::PatchRunner;
using testing::ReadFileBytes;
using testing::TempDir;

// A random description whose File dumps write raw files named prefix + module index.
std::string RandomPatch(std::mt19937& random, const std::string& prefix, int samples) {
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int count = pick(1, MaxModules);
    std::string text = std::to_string(samples) + " " + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) {
        switch (pick(0, 3)) {
            case 0:
                text += "1 " + std::to_string(pick(0, 3)) + " " + std::to_string(pick(0, 1)) + "\n";
                break;
            case 1:
                text += "5\n";
                break;
            case 2: {
                text += "7 " + std::to_string(pick(0, 8)) + " " + std::to_string(pick(-12000, 12000));
                for (int k = 0; k < 8; ++k)
                    text += " " + std::to_string(pick(-12000, 12000)) + " " + std::to_string(pick(1, 40));
                text += "\n";
                break;
            }
            default:
                text += "16 1 " + prefix + std::to_string(i) + "\n";
        }
    }
    const int levels[] = {0, 12000, -12000, 6000, 6900};
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < InputsPerModule; ++k) {
            if (pick(0, 1) == 0)
                text += "0 " + std::to_string(pick(0, MaxModules - 1)) + " " + std::to_string(pick(0, 1)) + " ";
            else
                text += "1 " + std::to_string(pick(0, 1) ? levels[pick(0, 4)] : pick(-12000, 12000)) + " ";
        }
        text += "\n";
    }
    return text;
}

TEST(BlockLoop, RendersExactlyAsSampleBySample) {
    std::mt19937 random(20261222);
    constexpr int Samples = 40000;  // past the first write-out of every File dump's buffer
    for (int patch = 0; patch < 60; ++patch) {
        TempDir dir;
        const std::string text = RandomPatch(random, dir / "block", Samples);
        std::string oneByOneText = text;
        for (std::size_t at = 0; (at = oneByOneText.find("block", at)) != std::string::npos;)
            oneByOneText.replace(at, 5, "plain");

        PatchRunner blockwise, oneByOne;
        ASSERT_TRUE(blockwise.Load(text)) << blockwise.error() << "\n" << text;
        ASSERT_TRUE(oneByOne.Load(oneByOneText)) << oneByOne.error();
        // Stretches of uneven length, as the progress display makes them, and single samples.
        std::int32_t done = 0;
        while (done < Samples) {
            const std::int32_t stop = std::min<std::int32_t>(Samples, done + std::uniform_int_distribution<int>(1, 3000)(random));
            blockwise.Run(done, stop, SampleOrder::Blockwise);
            oneByOne.Run(done, stop, SampleOrder::OneByOne);
            done = stop;
            for (int m = 0; m < MaxModules; ++m)
                for (int o = 0; o < 2; ++o)
                    ASSERT_EQ(blockwise.bus().OutputTable[m][o], oneByOne.bus().OutputTable[m][o])
                        << "patch " << patch << " module " << m << " output " << o << " after sample "
                        << done << "\n" << text;
        }
        blockwise.CloseFiles();
        oneByOne.CloseFiles();
        for (int m = 0; m < MaxModules; ++m) {
            const std::string name = std::to_string(m);
            EXPECT_EQ(ReadFileBytes(dir / ("block" + name)), ReadFileBytes(dir / ("plain" + name)))
                << "patch " << patch << " File dump " << m << "\n" << text;
        }
    }
}

}  // namespace
}  // namespace corvane

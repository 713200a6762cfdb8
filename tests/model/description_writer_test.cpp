// Tests of the description writer: numbering, every line form, and the file's bytes.
#include "editor/model/description_writer.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace corvane {
namespace {

TEST(DescriptionWriter, AppendLineJoinsWithCrLf) {
    std::string text;
    AppendLine(text, "");
    EXPECT_EQ(text, "");
    AppendLine(text, "a");
    AppendLine(text, "");
    AppendLine(text, "b");
    EXPECT_EQ(text, "a\r\nb");
}

TEST(DescriptionWriter, ModuleLines) {
    std::array<std::int16_t, kParamCount + 1> osc{};
    osc[kOscWaveform] = 1;
    osc[kOscBipolar] = 1;
    EXPECT_EQ(ModuleLine(kOscillator, osc, "", ""), " 1  1  1");
    EXPECT_EQ(ModuleLine(kLowPassFilter, {}, "", ""), " 5 ");

    std::array<std::int16_t, kParamCount + 1> env{};
    env[kEnvStepCount] = 3;
    env[kEnvStartLevel] = -100;
    for (int j = 1; j <= 8; ++j) {
        env[kEnvStartLevel + j] = static_cast<std::int16_t>(1000 * j);
        env[kEnvFirstTime + j - 1] = static_cast<std::int16_t>(10 + j);
    }
    // All eight pairs, whatever the step count, and a blank at the end.
    EXPECT_EQ(ModuleLine(kEnvelopeGenerator, env, "", ""),
              " 7  3 -100  1000  11  2000  12  3000  13  4000  14  5000  15  6000  16  7000 "
              " 17  8000  18 ");

    std::array<std::int16_t, kParamCount + 1> dump{};
    EXPECT_EQ(ModuleLine(kFileDump, dump, "SOUND.WAV", "C:\\SAMPLES", PathStyle::Dos),
              " 16  0 C:\\SAMPLES\\SOUND.WAV");
    EXPECT_EQ(ModuleLine(kFileDump, dump, "SOUND.WAV", "SAMPLES", PathStyle::Dos),
              " 16  0 C:\\SAMPLES\\SOUND.WAV");
    EXPECT_EQ(ModuleLine(kFileDump, dump, "SOUND.WAV", "C:\\SAMPLES\\", PathStyle::Dos),
              " 16  0 C:\\SAMPLES\\SOUND.WAV");
    EXPECT_EQ(ModuleLine(kFileDump, dump, "", "C:\\SAMPLES", PathStyle::Dos),
              " 16  0 C:\\SAMPLES\\");
    dump[kFileDumpFormat] = 1;
    EXPECT_EQ(ModuleLine(kFileDump, dump, "a.raw", "/home/u/samples/"),
              " 16  1 /home/u/samples/a.raw");
    EXPECT_EQ(ModuleLine(kFileDump, dump, "a.raw", ""), " 16  1 /a.raw");
}

// Cells 0, 1 and 5 occupied: they become modules 0, 2 and 1.
Patch ThreeCells() {
    Patch patch = EmptyPatch();
    PlaceModule(patch, 0, kOscillator);
    PlaceModule(patch, 1, kLowPassFilter);
    PlaceModule(patch, 5, kOscillator);
    patch[1].InputSource[1] = {0, 1};
    patch[1].InputSource[2] = {5, 2};  // sync output of module 1
    patch[1].InputSource[3] = {1, 1};  // itself
    patch[1].InputLevel[4] = -12000;
    return patch;
}

TEST(DescriptionWriter, NumbersColumnByColumn) {
    Patch patch = ThreeCells();
    patch[2].DescriptionIndex = 7;  // an empty cell keeps what it had
    Description d = BuildDescription(patch, 100, "/s");
    EXPECT_EQ(d.ModuleCount, 3);
    EXPECT_EQ(patch[0].DescriptionIndex, 0);
    EXPECT_EQ(patch[5].DescriptionIndex, 1);
    EXPECT_EQ(patch[1].DescriptionIndex, 2);
    EXPECT_EQ(patch[2].DescriptionIndex, 7);

    // Moving the filter renumbers on the next run.
    MoveModule(patch, 1, 9);
    Description again = BuildDescription(patch, 100, "/s");
    EXPECT_EQ(patch[9].DescriptionIndex, 2);
    EXPECT_EQ(again.ModuleCount, 3);
}

TEST(DescriptionWriter, ConnectionLines) {
    Patch patch = ThreeCells();
    BuildDescription(patch, 100, "/s");
    EXPECT_EQ(ConnectionLine(patch, 0), "1  6000 1  0 1  0 1  6000 1  0 ");
    EXPECT_EQ(ConnectionLine(patch, 1), "0  0  0 0  1  1 0  2  0 1 -12000 1  6000 ");
}

TEST(DescriptionWriter, WholeFile) {
    // A sine oscillator in cell 0 feeding a File dump in the cell below it.
    Patch patch = EmptyPatch();
    PlaceModule(patch, 0, kOscillator);
    patch[0].Params[kOscWaveform] = 1;
    PlaceModule(patch, 5, kFileDump);
    patch[5].InputSource[1] = {0, 1};
    Description d = BuildDescription(patch, 88200, "/home/u/samples");
    EXPECT_EQ(DescriptionText(d),
              "88200\r\n"
              "2\r\n"
              " 1  1  1\r\n"
              " 16  0 /home/u/samples/SOUND.WAV\r\n"
              "1  6000 1  0 1  0 1  6000 1  0 \r\n"
              "0  0  0 1  0 1  0 1  0 1  0 \r\n");

    testing_support::TempFolder folder;
    const std::string file = folder / kDescriptionFileName;
    ASSERT_TRUE(WriteDescription(d, file));
    EXPECT_EQ(testing_support::ReadBytes(file), DescriptionText(d));
}

TEST(DescriptionWriter, EmptyPatchGivesFourLines) {
    Patch patch = EmptyPatch();
    EXPECT_EQ(DescriptionText(BuildDescription(patch, 5, "/s")), "5\r\n0\r\n\r\n\r\n");
}

TEST(DescriptionWriter, UnwritableFileSaysWhy) {
    std::string why;
    EXPECT_FALSE(WriteDescription({}, "/nonexistent/dir/~cvn0001.tmp", &why));
    EXPECT_EQ(why, "No such file or directory");

    // A write that fails part-way (here: a full device behind the name) says why and leaves
    // whatever is on disk under the name in place.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    testing_support::TempFolder folder;
    const std::string file = folder / kDescriptionFileName;
    std::filesystem::create_symlink("/dev/full", file);
    EXPECT_FALSE(WriteDescription({}, file, &why));
    EXPECT_EQ(why, "No space left on device");
    EXPECT_TRUE(std::filesystem::is_symlink(file));
}

TEST(DescriptionWriter, FindsPathsTooLongForTheEngine) {
    Patch patch = EmptyPatch();
    PlaceModule(patch, 0, kFileDump);
    PlaceModule(patch, 1, kFileDump);
    patch[1].SampleFileName = std::string(kMaxSamplePathLength - 9, 'x');
    const std::string dir = "/12345678";  // "/12345678/" and the name, one character too many
    EXPECT_TRUE(OverlongSamplePaths(patch, dir).size() == 1);
    patch[1].SampleFileName.pop_back();
    EXPECT_TRUE(OverlongSamplePaths(patch, dir).empty());
}

}  // namespace
}  // namespace corvane

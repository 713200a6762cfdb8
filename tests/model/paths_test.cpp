// Tests of the path helpers in both styles and of the number texts.
#include "editor/model/paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "editor/model/number_text.h"

namespace corvane {
namespace {

// The result is an absolute folder without a closing separator, except for a root, which must keep
// its own. In the Dos style a missing drive becomes C:, and "D:SND\" gains the separator after the
// drive to give "D:\SND".
TEST(Paths, NormDir) {
    struct Case {
        PathStyle style;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {PathStyle::Dos, "", "C:\\"},
        {PathStyle::Dos, "SAMPLES", "C:\\SAMPLES"},
        {PathStyle::Dos, "D:SND\\", "D:\\SND"},
        {PathStyle::Dos, "E:\\", "E:\\"},
        {PathStyle::Dos, "\\SND", "C:\\SND"},
        {PathStyle::Native, "", "/"},
        {PathStyle::Native, "samples", "/samples"},
        {PathStyle::Native, "/snd/", "/snd"},
        {PathStyle::Native, "/", "/"},
        {PathStyle::Native, "/a/b", "/a/b"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormDir(c.in, c.style), c.out) << c.in;
}

// Exactly one separator must stand between the parts, so none is added when the folder is a root
// that already ends in one. The calls without a style join with a slash.
TEST(Paths, JoinPath) {
    EXPECT_EQ(JoinPath("C:\\SAMPLES", "SOUND.WAV", PathStyle::Dos), "C:\\SAMPLES\\SOUND.WAV");
    EXPECT_EQ(JoinPath("C:\\", "SOUND.WAV", PathStyle::Dos), "C:\\SOUND.WAV");
    EXPECT_EQ(JoinPath("D:\\SYNTH", "samples", PathStyle::Dos), "D:\\SYNTH\\samples");
    EXPECT_EQ(JoinPath("/home/u", "samples"), "/home/u/samples");
    EXPECT_EQ(JoinPath("/", "samples"), "/samples");
}

// The extension runs from the first dot of the name to the next, so "A.B.C" gives "A" and ".B" and
// the rest is lost; a lone closing dot is lost too. The parts therefore cannot always be put
// together into the same path. Dots in folder names do not count, and in the Native style "C:" is
// simply part of the name.
TEST(Paths, SplitPath) {
    struct Case {
        PathStyle style;
        const char* path;
        PathParts parts;
    };
    const Case cases[] = {
        {PathStyle::Dos, "C:\\SND\\A.B.C", {"C:", "\\SND\\", "A", ".B"}},
        {PathStyle::Dos, "D:\\P\\BASS.CVN", {"D:", "\\P\\", "BASS", ".CVN"}},
        {PathStyle::Dos, "BASS", {"", "", "BASS", ""}},
        {PathStyle::Dos, "C:\\D.IR\\NAME", {"C:", "\\D.IR\\", "NAME", ""}},
        {PathStyle::Dos, "A.", {"", "", "A", ""}},
        {PathStyle::Native, "/snd/A.B.C", {"", "/snd/", "A", ".B"}},
        {PathStyle::Native, "/my.dir/song", {"", "/my.dir/", "song", ""}},
        {PathStyle::Native, "C:song.CVN", {"", "", "C:song", ".CVN"}},
        {PathStyle::Native, "rel/x.CVN", {"", "rel/", "x", ".CVN"}},
        {PathStyle::Native, "/dir/", {"", "/dir/", "", ""}},
    };
    for (const Case& c : cases) {
        // The parts are compared one at a time, so a failure shows which of the four is wrong.
        PathParts got = SplitPath(c.path, c.style);
        EXPECT_EQ(got.Drive, c.parts.Drive) << c.path;
        EXPECT_EQ(got.Directory, c.parts.Directory) << c.path;
        EXPECT_EQ(got.BaseName, c.parts.BaseName) << c.path;
        EXPECT_EQ(got.Extension, c.parts.Extension) << c.path;
    }
}

TEST(Paths, FileExistsFindsFilesOnly) {
    const std::string dir = testing::TempDir();
    const std::string file = JoinPath(dir, "exists.txt");
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // written and closed before it is looked for.
    std::ofstream(file) << "x";
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(file + "-not"));
    // A folder exists but is not a file, so the answer is no.
    EXPECT_FALSE(FileExists(dir));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(JoinPath(dir, "ex*.txt")));  // no wildcard search
}

// A number that is not negative gets a blank where the minus would be, so 5 gives " 5". Decimals
// are rounded to three places without padding zeros: 8372.0175 gives 8372.018 and 0.5 stays 0.5.
TEST(NumberText, IntegersAndDecimals) {
    EXPECT_EQ(IntText(5), " 5");
    EXPECT_EQ(IntText(0), " 0");
    EXPECT_EQ(IntText(-12000), "-12000");
    EXPECT_EQ(DecimalText(440.0), " 440");
    EXPECT_EQ(DecimalText(1.23), " 1.23");
    EXPECT_EQ(DecimalText(0.5), " 0.5");
    EXPECT_EQ(DecimalText(-0.0004), " 0");  // no "-0"
    EXPECT_EQ(DecimalText(-2.5), "-2.5");
    EXPECT_EQ(DecimalText(8372.0175), " 8372.018");
}

// An exact half goes to the even neighbour: 0.5 to 0, but 1.5 and 2.5 both to 2, and likewise
// below zero. Anything else goes to the nearest whole number, so 2.4999 gives 2 and -0.6 gives -1.
TEST(NumberText, RoundHalfEven) {
    EXPECT_EQ(RoundHalfEven(0.5), 0.0);
    EXPECT_EQ(RoundHalfEven(1.5), 2.0);
    EXPECT_EQ(RoundHalfEven(2.5), 2.0);
    EXPECT_EQ(RoundHalfEven(-2.5), -2.0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2.0);
    EXPECT_EQ(RoundHalfEven(2.4999), 2.0);
    EXPECT_EQ(RoundHalfEven(-0.6), -1.0);
}

// The whole text has to be one decimal number, with blanks allowed around it; the empty value {}
// means refused. "inf", "nan" and "0x10" are listed because the C library's strtod accepts them
// and this parser must not. A digit is needed on one side of the point, so ".5" and "5." pass and
// "." fails.
TEST(NumberText, ParseNumber) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"440", 440.0},  {"  -5 ", -5.0}, {"+1.5", 1.5}, {".5", 0.5}, {"5.", 5.0},
        {"1e3", 1000.0}, {"2E-1", 0.2},   {"", {}},      {"  ", {}},  {"abc", {}},
        {"1,5", {}},     {"1.2.3", {}},   {"inf", {}},   {"nan", {}}, {"0x10", {}},
        {"1e", {}},      {"-", {}},       {"3 4", {}},   {".", {}},
    };
    // Two empty optionals compare equal, so the refused texts need no separate check.
    for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace corvane

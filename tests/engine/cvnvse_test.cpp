// The engine program end to end: console text, exit status, the description file, sample bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "banner.h"
#include "engine_process.h"
#include "sample_file.h"
#include "temp_dir.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::RunEngineIn;
using testing::RunEngineOnTerminal;
using testing::TempDir;
using testing::WriteFileBytes;

// The lower-case name is the one the engine opens. The helpers pass "~CVN0001.TMP" as an argument
// by default, but runs with other arguments, or none, read this same file, so the name does not
// come from the command line.
const std::string Description = "~cvn0001.tmp";

// False asks for the plain ASCII form of the box characters, which is what the engine prints here
// because the helpers run it with LC_ALL set to C.
std::string Banner() {
    return Cp437ForDisplay(BannerCp437(), false) +
           "  Corvane virtual synthesiser engine\n\n"
           "  Press CTRL-C to interrupt (response may not be immediate)\n\n";
}

// Each label ends in a space and no line break, since its outcome (COMPLETE, FAILED or a sample
// count) follows on the same line.
const std::string Opening = "  Opening description file .... ";
const std::string Initialising = "  Initialising synthesiser .... ";
const std::string StartingUp = "  Starting up processes ....... ";
const std::string Feedback = "  Initialising feedback ....... ";
const std::string Processing = "  Digital signal processing ... ";
const std::string ClosingDown = "  Closing down processes ...... ";
// The leading line break ends the message before it, so the messages in the expected texts carry
// none of their own.
const std::string Prompt = "\n  *** Press RETURN to continue ... ";

// Stops right behind the last label, so that a test can append whatever its run shows there:
// COMPLETE, FAILED or progress.
std::string UpToProcessing() {
    return Banner() + Opening + "COMPLETE\n" + Initialising + "COMPLETE\n" + StartingUp +
           "COMPLETE\n" + Feedback + "COMPLETE\n" + Processing;
}

// Module 0 is a sine oscillator at 440 Hz (pitch 6900), module 1 a File dump reading its main
// output. Format 0 writes a 44-byte WAV header before the samples; 1 and -1 write the bare
// samples. The lines end in CR LF, so these runs also cover that form of line ending.
std::string SineToFile(int samples, const std::string& path, int format = 0) {
    return std::to_string(samples) + "\r\n2\r\n1 1 1\r\n16 " + std::to_string(format) + " " + path +
           "\r\n1 6900 1 0 1 0 1 6000 1 0\r\n0 0 0 1 0 1 0 1 0 1 0\r\n";
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

TEST(Cvnvse, FinishedRunShowsEveryPhaseAndWritesTheWav) {
    TempDir dir;
    WriteFileBytes(dir / Description, SineToFile(3, "out.wav"));
    const auto run = RunEngineIn(dir.path());
    EXPECT_EQ(run.status, 0);
    // Compares the entire output, so any extra or missing character fails. Standard input is at
    // its end, which is why the prompt does not hold up the run.
    EXPECT_EQ(run.output, UpToProcessing() + "COMPLETE\n" + ClosingDown + "COMPLETE\n" +
                              "\n  *** Sample generation has finished" + Prompt);
    // The engine removes the description once it has taken it.
    EXPECT_FALSE(Exists(dir / Description));
    const std::string wav = ReadFileBytes(dir / "out.wav");
    // The explicit length of 44 is needed because the header contains zero bytes. For 3 samples of
    // 2 bytes the data size is 6 and the RIFF size 36 + 6 = 42 (0x2A). Level 12000 maps to 32767
    // and fractions are dropped: 740 * 32767 / 12000 = 2020.6 becomes 2020, stored low byte first
    // as E4 07.
    const std::string header(
        "RIFF\x2A\0\0\0WAVEfmt "
        "\x10\0\0\0\x01\0\x01\0\x44\xAC\0\0\x88\x58\x01\0\x02\0\x10\0data\x06\0\0\0",
        44);
    // Sine levels 0, 740, 1491 become 0, 2020, 4071.
    EXPECT_EQ(wav, header + std::string("\x00\x00\xE4\x07\xE7\x0F", 6));
}

TEST(Cvnvse, RawFilesAndEmptyRuns) {
    TempDir dir;
    WriteFileBytes(dir / Description, SineToFile(3, "out.raw", -1));
    EXPECT_EQ(RunEngineIn(dir.path()).status, 0);
    EXPECT_EQ(ReadFileBytes(dir / "out.raw"), std::string("\x00\x00\xE4\x07\xE7\x0F", 6));

    // The same folder can be used again because the run before removed its description. With no
    // samples the file is still made, as a bare header: RIFF size 44 - 8 = 36 (0x24), data size 0.
    WriteFileBytes(dir / Description, SineToFile(0, "empty.wav"));
    const auto run = RunEngineIn(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find(Processing + "COMPLETE\n"), std::string::npos);
    const std::string wav = ReadFileBytes(dir / "empty.wav");
    ASSERT_EQ(wav.size(), 44u);
    EXPECT_EQ(wav.substr(4, 4), std::string("\x24\0\0\0", 4));
    EXPECT_EQ(wav.substr(40, 4), std::string(4, '\0'));

    WriteFileBytes(dir / Description, "5000 0\n");  // no modules: the loop still runs
    EXPECT_EQ(RunEngineIn(dir.path()).status, 0);
}

TEST(Cvnvse, MissingDescription) {
    TempDir dir;
    const auto run = RunEngineIn(dir.path());
    EXPECT_EQ(run.status, 0);
    // A missing description is reported on the console only; the exit status stays 0.
    EXPECT_EQ(run.output, Banner() + Opening + "FAILED\n" +
                              "\n  *** Could not locate Corvane description" + Prompt);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // A folder by the description's name cannot be read as one, and is left alone.
    std::filesystem::create_directory(dir / Description);
    const auto folderRun = RunEngineIn(dir.path());
    EXPECT_EQ(folderRun.status, 0);
    // A folder must give the very text that a missing file does.
    EXPECT_EQ(folderRun.output, run.output);
    EXPECT_TRUE(std::filesystem::is_directory(dir / Description));
}

// --help and --version answer without touching the description; anything else is ignored and
// the description rendered, as for the editor's "~CVN0001.TMP".
TEST(Cvnvse, OnlyHelpAndVersionAreOptions) {
    const std::string version = std::string("cvnvse ") + CORVANE_VERSION + "\n";
    struct Case {
        std::vector<std::string> args;
        bool renders;
        std::string output;  // the whole output when it does not render
    };
    // An option counts behind other arguments too, and --version followed by --help prints the
    // version. The empty output in the --help row sends it to the looser checks at the end of the
    // loop.
    const Case cases[] = {
        {{"--version"}, false, version}, {{"~CVN0001.TMP", "--version"}, false, version},
        {{"--help"}, false, ""},         {{"--version", "--help"}, false, version},
        {{"~CVN0001.TMP"}, true, ""},    {{"-h", "--verbose", "help"}, true, ""},
    };
    for (const Case& c : cases) {
        // The leading :: is needed: inside corvane, plain testing means corvane::testing, where
        // the helpers live.
        const std::string name = ::testing::PrintToString(c.args);
        TempDir dir;
        WriteFileBytes(dir / Description, SineToFile(3, "out.wav"));
        const auto run = testing::RunEngineWithArguments(dir.path(), c.args);
        EXPECT_EQ(run.status, 0) << name;
        // The description is used up exactly when it is rendered.
        EXPECT_EQ(Exists(dir / Description), !c.renders) << name;
        EXPECT_EQ(Exists(dir / "out.wav"), c.renders) << name;
        if (c.renders) {
            // rfind from position 0 can match only at the start, so this is a test for a prefix.
            EXPECT_EQ(run.output.rfind(Banner(), 0), 0u) << name;
        } else if (!c.output.empty()) {
            EXPECT_EQ(run.output, c.output) << name;
        } else {
            EXPECT_EQ(run.output.rfind("Usage: cvnvse", 0), 0u) << run.output;
            EXPECT_NE(run.output.find("~cvn0001.tmp"), std::string::npos) << run.output;
        }
    }
}

TEST(Cvnvse, FatalErrorsEndTheRun) {
    struct Case {
        const char* name;
        std::string description;
        std::string consoleTail;  // from the end of "Initialising feedback" or earlier
        int status;
    };
    const std::string beforeStartUp =
        Banner() + Opening + "COMPLETE\n" + Initialising + "COMPLETE\n" + StartingUp;
    // Status 2 is a sample file that cannot be opened, 3 an invalid description, 4 a failed write.
    // An empty path followed by more lines counts as a path and fails to open, while one cut off
    // by the end of input is an invalid description. Types and paths fail under "Starting up",
    // connections only under "processing". Source 12 is rejected although its output number is
    // absent, so the module is checked first. Ten samples stay buffered, so the full device shows
    // up only on closing down.
    const Case cases[] = {
        {"sample file in a missing folder", SineToFile(10, "no/such/folder/out.wav"),
         beforeStartUp + "FAILED\n\n  *** Could not open sample file for output", 2},
        {"sample file is a folder", SineToFile(10, "."),
         beforeStartUp + "FAILED\n\n  *** Could not open sample file for output", 2},
        {"empty path", "10 1 16 0 \n0 0 0 1 0 1 0 1 0 1 0\n",
         beforeStartUp + "FAILED\n\n  *** Could not open sample file for output", 2},
        {"path missing at the end of input", "10 1 16 0 ",
         beforeStartUp +
             "FAILED\n\n  *** Invalid description: line 1: the description ends early: the sample "
             "file path of module 0 is missing",
         3},
        {"unknown type", "10\r\n2\r\n1 1 1\r\n9\r\n",
         beforeStartUp + "FAILED\n\n  *** Invalid description: line 4: unknown module type 9", 3},
        {"bad connection", "10 1 5\n1 0 1 0 1 0 1 0 0 12\n",
         UpToProcessing() +
             "FAILED\n\n  *** Invalid description: line 2: module 0 input 4: source module 12 is "
             "outside 0 to 9",
         3},
        {"short write to a full device", SineToFile(10, "/dev/full"),
         UpToProcessing() + "COMPLETE\n" + ClosingDown +
             "FAILED\n\n  *** Could not write data to sample output file",
         4},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFileBytes(dir / Description, c.description);
        const auto run = RunEngineIn(dir.path());
        EXPECT_EQ(run.status, c.status) << c.name;
        // The expected texts begin at the banner, so this too compares the whole output.
        EXPECT_EQ(run.output, c.consoleTail + Prompt) << c.name;
        // The description goes even when the run fails.
        EXPECT_FALSE(Exists(dir / Description)) << c.name;
    }
}

TEST(Cvnvse, LongWriteFailureStandsBehindTheLastProgress) {
    TempDir dir;
    // Enough samples that a write-out fails during processing, not on closing as with ten samples.
    WriteFileBytes(dir / Description, SineToFile(200000, "/dev/full"));
    const auto run = RunEngineIn(dir.path());
    EXPECT_EQ(run.status, 4);
    // The dots of the label are escaped to match literally. FAILED stands directly behind the last
    // count, with no redraw between them.
    const std::regex ending("\r" + std::regex_replace(Processing, std::regex("\\."), "\\.") +
                            "[0-9]+000 / 200000FAILED\n\n  \\*\\*\\* Could not write data to "
                            "sample output file\n  \\*\\*\\* Press RETURN to continue \\.\\.\\. $");
    EXPECT_TRUE(std::regex_search(run.output, ending))
        << run.output.substr(run.output.size() - 200);
    EXPECT_FALSE(Exists(dir / Description));
}

// The write that fails ends the run in the middle of its sample: a File dump earlier in the
// order has recorded that sample, one later has not, however the loop groups its samples.
TEST(Cvnvse, WriteFailureStopsWithinItsSample) {
    const std::string fullWav = "16 0 /dev/full\n", kept = "16 1 kept.raw\n";
    // The full dump is fed a constant 0 and the kept one a constant 7, which is stored as 7 *
    // 32767 / 12000 = 19 (0x13).
    const std::string feedsFull = "1 0 1 0 1 0 1 0 1 0\n", feedsKept = "1 7 1 0 1 0 1 0 1 0\n";
    std::size_t keptBytes[2];
    for (int keptFirst = 0; keptFirst < 2; ++keptFirst) {
        TempDir dir;
        // Long enough that the full disk fails a write-out in the middle of the run.
        const std::string header = std::to_string(SampleFile::BufferSize) + " 2\n";
        // Types and input rows are listed in module order, so both must be swapped together.
        WriteFileBytes(dir / Description, keptFirst
                                              ? header + kept + fullWav + feedsKept + feedsFull
                                              : header + fullWav + kept + feedsFull + feedsKept);
        const auto run = RunEngineIn(dir.path());
        ASSERT_EQ(run.status, 4) << run.output;
        const std::string bytes = ReadFileBytes(dir / "kept.raw");
        keptBytes[keptFirst] = bytes.size();
        for (std::size_t at = 0; at < bytes.size(); at += 2)
            ASSERT_EQ(bytes.substr(at, 2), std::string("\x13\0", 2)) << at;  // level 7 is sample 19
    }
    // Without this, a run that recorded nothing in the later dump could still satisfy the
    // comparison below.
    EXPECT_GT(keptBytes[0], 0u);
    // If the write fails in sample n, counted from 0, a later dump holds n samples and an earlier
    // one n + 1: one sample, or 2 bytes, more.
    EXPECT_EQ(keptBytes[1], keptBytes[0] + 2);
}

TEST(Cvnvse, FileSizeLimitIsAWriteError) {
    TempDir dir;
    WriteFileBytes(dir / Description, SineToFile(100000, "out.raw", 1));
    // The limit is 32768 bytes and the run needs 200000. Passing it raises SIGXFSZ, which by
    // default kills the process; the helper would then report -1, so status 4 shows that the
    // engine survives the signal and reports the failed write.
    const auto run = RunEngineIn(dir.path(), {}, "ulimit -f 64");  // 64 blocks of 512 bytes
    EXPECT_EQ(run.status, 4);
    EXPECT_NE(run.output.find("Could not write data to sample output file"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir / "out.raw").size() % 2, 0u);  // only whole samples
}

TEST(Cvnvse, ProgressOnAPipeRedrawsWithCarriageReturns) {
    TempDir dir;
    WriteFileBytes(dir / Description, SineToFile(2001, "out.raw", 1));
    const auto run = RunEngineIn(dir.path());
    // Each redraw returns to the line's start and repeats the label. The three spaces behind
    // COMPLETE bring its 8 characters to the 11 of "2000 / 2001", so nothing of the count stays
    // visible.
    EXPECT_NE(run.output.find(Processing + "1000 / 2001\r" + Processing + "2000 / 2001\r" +
                              Processing + "COMPLETE   \n"),
              std::string::npos);
}

TEST(Cvnvse, ProgressOnATerminalIsRedrawnInPlace) {
    if (!testing::TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here (/dev/pts?)";
    // Escape sequences to save the cursor, restore it, and clear to the end of the line. An octal
    // escape takes at most three digits, so "\0337" is ESC followed by the character 7.
    const std::string save = "\0337", restore = "\0338", clear = "\033[K";
    struct Case {
        int samples;
        std::string display;
    };
    // A count appears at each multiple of 1000 below the total, not at the total itself: 2000
    // samples show only 1000, and 2001 show 1000 and 2000.
    const Case cases[] = {
        {1000, ""},
        {1001, restore + "1000 / 1001"},
        {2000, restore + "1000 / 2000"},
        {2001, restore + "1000 / 2001" + restore + "2000 / 2001"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFileBytes(dir / Description, SineToFile(c.samples, "out.raw", 1));
        const auto run = RunEngineOnTerminal(dir.path());
        EXPECT_EQ(run.status, 0) << c.samples;
        // The cursor is saved once behind the label, so redraws need not repeat it. Clearing
        // removes what COMPLETE leaves of a longer count. The terminal turns each line feed into
        // CR LF.
        const std::string expected = Processing + save + c.display + restore + "COMPLETE" + clear +
                                     "\r\n" + ClosingDown + "COMPLETE\r\n";
        EXPECT_NE(run.output.find(expected), std::string::npos) << c.samples << "\n" << run.output;
        EXPECT_EQ(ReadFileBytes(dir / "out.raw").size(), 2u * c.samples);
    }
}

TEST(Banner, NineBoxLinesOfSeventyFourCharacters) {
    const std::string banner = BannerCp437();
    std::vector<std::string> lines;
    // Only text ended by a line feed becomes a line, so the ninth line must have one as well.
    for (std::size_t start = 0, end; (end = banner.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(banner.substr(start, end - start));
    ASSERT_EQ(lines.size(), 9u);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 74u);
    EXPECT_EQ(lines[0], "\xC9" + std::string(72, '\xCD') + "\xBB");
    // The bottom border is checked up to column 60 and from column 70; the nine characters between
    // are left open.
    EXPECT_EQ(lines[8].substr(0, 61), "\xC8" + std::string(60, '\xCD'));
    EXPECT_EQ(lines[8].substr(70), std::string(3, '\xCD') + "\xBC");
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(lines[i].substr(0, 2), "\xBA ");
        EXPECT_EQ(lines[i].substr(72), " \xBA");
        // Searching from column 1, the first character that is neither a space nor a full block
        // must be the right border at column 73.
        EXPECT_EQ(lines[i].find_first_not_of(" \xDB", 1), 73u);
    }
    // True gives the box characters as Unicode. False gives one ASCII character for each byte,
    // which keeps the banner's width, and ordinary text passes through unchanged.
    EXPECT_EQ(Cp437ForDisplay("\xC9\xCD\xBB\xBA\xDB\xC8\xBC", true),
              "\u2554\u2550\u2557\u2551\u2588\u255A\u255D");
    EXPECT_EQ(Cp437ForDisplay("\xC9\xCD\xBB\xBA\xDB\xC8\xBC x", false), "+=+|#++ x");
}

}  // namespace
}  // namespace corvane

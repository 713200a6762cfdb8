// cvnrender --notes: a small MIDI file with a tempo change becomes the sample file the mixing
// rule gives for its notes; files it cannot play are refused with what and where.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "editor/model/midi_file.h"
#include "expected_mix.h"
#include "file_dump.h"
#include "temp_folder.h"

namespace corvane::testing {
namespace {

using testing_support::TempFolder;

// Runs the cvnrender program through the shell on MIDI files written to a temporary folder and
// checks its exit status, its messages and the sample file it leaves. The first test builds a MIDI
// file byte by byte and compares the WAV with one assembled from ExpectedLevels. The second goes
// through a table of command lines that must be refused. Each run overwrites the captured output
// of the one before, so Cvnrender reads it back before returning.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Ran {
    int Status = -1;
    std::string Out, Err;
};

// The arguments are not quoted, so the shell splits them at spaces. A status of -1 means that
// there was no normal exit.
Ran Cvnrender(const TempFolder& home, const std::string& arguments) {
    const std::string command = "XDG_CONFIG_HOME=" + home / "config" + " " CVNRENDER_PATH " " +
                                arguments + " >" + home / "out" + " 2>" + home / "err";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Bytes(home / "out"), Bytes(home / "err")};
}

std::string Write(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(CvnrenderNotes, RendersTheFilesNotesByTheMixingRule) {
    TempFolder home;
    const std::string project = std::string(CORVANE_EXAMPLES_DIR) + "/sync-lead.CVN";
    // 100 ticks a quarter at 120 a minute, then 60 a minute from tick 100 (22050 samples).
    const std::string track = std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7) +  // 500000 us
                              std::string("\x00\x90\x3C\x7F", 4) +              // 0: on 60
                              std::string("\x32\x90\x43\x50", 4) +              // 50: on 67, 80
                              std::string("\x32\xFF\x51\x03\x0F\x42\x40", 7) +  // 100: 60 bpm
                              std::string("\x00\x80\x3C\x00", 4) +              // 100: off 60
                              std::string("\x19\x80\x43\x00", 4) +              // 125: off 67
                              std::string("\x00\xFF\x2F\x00", 4);
    std::string file = std::string("MThd\0\0\0\6\0\0\0\1\0\x64MTrk", 18);
    // The track length is stored high byte first: 34 bytes become 0, 0, 0, 34.
    for (int shift : {24, 16, 8, 0}) file += char((track.size() >> shift) & 0xFF);
    const std::string midi = Write(home / "phrase.mid", file + track);

    const Ran ran =
        Cvnrender(home, "--output-dir " + home / "out-dir" + " --notes " + midi + " " + project);
    ASSERT_EQ(ran.Status, 0) << ran.Err;
    EXPECT_NE(ran.Out.find("Sample file: " + home / "out-dir/SYNCLEAD.WAV"), std::string::npos)
        << ran.Out;
    const std::string wav = Bytes(home / "out-dir/SYNCLEAD.WAV");

    // The last release is 25 ticks after the tempo change, a quarter of a second or 11025 samples;
    // its fade then runs to the end of the file.
    const std::int64_t end = 22050 + 11025, length = end + voices::kFadeSamples;
    const auto levels =
        ExpectedLevels(ReadPatch(project), {{60, 127, 0, 22050}, {67, 80, 11025, end}}, length);
    std::string expected(WavHeaderSize, '\0');
    unsigned char header[WavHeaderSize];
    MakeWavHeader(std::int32_t(length), header);
    expected.assign(reinterpret_cast<const char*>(header), WavHeaderSize);
    for (std::int16_t level : levels) {
        // Samples are stored low byte first: -2 becomes 0xFFFE, written as FE FF.
        expected += char(std::uint16_t(level) & 0xFF);
        expected += char(std::uint16_t(level) >> 8);
    }
    ASSERT_EQ(wav.size(), expected.size());
    EXPECT_TRUE(wav == expected);
}

TEST(CvnrenderNotes, RefusesWhatItCannotPlay) {
    TempFolder home;
    const std::string project = std::string(CORVANE_EXAMPLES_DIR) + "/bass-sweep.CVN";
    const std::string notMidi = Write(home / "not.mid", "RIFF");
    MidiPerformance low;
    low.Events = {Message(0, 0x90, 0, 127)};
    const std::string tooLow = Write(home / "low.mid", MidiFileBytes(low));
    // Files that cannot be used give 65 and conflicting options 64. The last two cases name the
    // unplayable file as well, so the option conflict must win.
    const struct {
        std::string Arguments;
        int Status;
        std::string Error;
    } cases[] = {
        {"--notes " + notMidi + " " + project, 65,
         notMidi + ": not a standard MIDI file (no MThd header at byte 0)"},
        {"--notes " + home / "none.mid" + " " + project, 65, "cannot open " + home / "none.mid"},
        {"--notes " + tooLow + " " + project, 65, "cannot play " + tooLow + ": Module"},
        {"--notes " + tooLow + " --key 60 " + project, 64, "--notes cannot be used with --key"},
        {"--notes " + tooLow + " --length 2 " + project, 64,
         "--notes cannot be used with --length"},
    };
    for (const auto& c : cases) {
        // The space inside "o " separates the folder from the arguments that follow.
        const Ran ran = Cvnrender(home, "--output-dir " + home / "o " + c.Arguments);
        EXPECT_EQ(ran.Status, c.Status) << c.Arguments << ran.Err;
        EXPECT_NE(ran.Err.find(c.Error), std::string::npos) << ran.Err;
    }
}

}  // namespace
}  // namespace corvane::testing

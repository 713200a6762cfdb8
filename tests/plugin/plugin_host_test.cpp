// The plug-in in a host: it loads a project through its file property and plays each note as
// the engine renders the transposed patch, from the note-on's frame, whatever the blocks; it
// keeps the project in the session; a project it cannot read leaves it silent and running.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "lilv_host.h"
#include "plugin_test_support.h"
#include "temp_folder.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

const std::string kExample = std::string(CORVANE_EXAMPLES_DIR) + "/bass-sweep.CVN";

std::vector<std::uint8_t> On(int key) {
    return {0x90, std::uint8_t(key), 127};
}

// Plays notes (absolute frames) in blocks whose sizes cycle through sizes.
void Play(LilvHost& host, const std::vector<PlayedNote>& notes, std::uint32_t length,
          const std::vector<std::uint32_t>& sizes) {
    std::uint32_t at = 0;
    for (std::size_t b = 0; at < length; ++b) {
        std::uint32_t n = std::min(sizes[b % sizes.size()], length - at);
        std::vector<MidiAt> events;
        for (const PlayedNote& note : notes)
            if (note.Start >= at && note.Start < at + n)
                events.push_back({note.Start - at, On(note.Key)});
        host.Run(n, events);
        at += n;
    }
}

// Loads the project and runs one block so that it plays; the output so far is dropped.
void Load(LilvHost& host, const std::string& path) {
    host.SetProject(path);
    host.Run(1);
    host.Left.clear();
    host.Right.clear();
}

TEST(PluginHost, NotesPlayTheTransposedRenderFromTheirFrameAndSum) {
    const Patch cells = ReadPatch(kExample);
    struct Case {
        const char* name;
        float reference;  // the port
        std::vector<PlayedNote> notes;
        std::vector<std::uint32_t> blocks;
        std::uint32_t length = 12000;
    };
    const std::vector<Case> cases = {
        {"one note, odd blocks", 0, {{60, 100, 60}}, {1, 7, 64, 333}},
        {"three notes over large blocks",
         0,
         {{60, 3, 60}, {67, 5000, 67}, {43, 9001, 43}},
         {8192, 4096, 1000, 5}},
        {"reference key 69 plays the project as saved there",
         69,
         {{69, 10, 60}, {71, 2000, 62}},
         {256, 17}},
        {"a note held for five seconds plays on as the render does",
         0,
         {{64, 500, 64}},
         {4096, 129},
         5 * 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LilvHost host;
        ASSERT_TRUE(host.Ok());
        host.SetControl("reference", c.reference);
        Load(host, kExample);
        const std::uint32_t length = c.length;
        Play(host, c.notes, length, c.blocks);
        const std::vector<float> expected = ExpectedMix(cells, c.notes, length);
        EXPECT_EQ(FirstDifference(host.Left, expected), -1);
        EXPECT_EQ(FirstDifference(host.Right, expected), -1);
        EXPECT_TRUE(host.Log.empty()) << host.Log.front();
    }
}

TEST(PluginHost, TheSessionKeepsTheProjectAndItsKeyRule) {
    TempFolder folder;
    const std::string project = folder / "SONG.CVN";
    fs::copy_file(kExample, project);
    const std::string session = folder / "session";
    {
        LilvHost host;
        Load(host, project);
        host.Ask();
        host.Run(1);
        ASSERT_FALSE(host.Notices.empty());
        EXPECT_EQ(host.Notices.back(), project);
        ASSERT_TRUE(host.SaveState(session));
    }
    // The song plays when the file has gone: from the bytes the session holds.
    fs::remove(project);
    const Patch cells = ReadPatch(kExample);
    {
        LilvHost host;
        ASSERT_TRUE(host.RestoreState(session));
        host.Run(1);
        // The host keeps the path as a link from the session to the file: named as it was.
        ASSERT_EQ(host.Notices.size(), 1u);
        EXPECT_EQ(fs::path(host.Notices[0]).filename(), "SONG.CVN");
        host.Left.clear();
        Play(host, {{64, 50, 64}}, 6000, {128});
        EXPECT_EQ(FirstDifference(host.Left, ExpectedMix(cells, {{64, 50, 64}}, 6000)), -1);
    }
    // The session's key rule is the one played: a reference key of 62 there makes key 62 sound
    // as the project was saved.
    std::string text;
    {
        std::ifstream in(session + "/state.ttl");
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto at = text.find("reference 60");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 12, "reference 62");
    std::ofstream(session + "/state.ttl") << text;
    LilvHost host;
    ASSERT_TRUE(host.RestoreState(session));
    host.Run(1);
    host.Left.clear();
    Play(host, {{62, 0, 60}}, 6000, {512});
    EXPECT_EQ(FirstDifference(host.Left, ExpectedMix(cells, {{62, 0, 60}}, 6000)), -1);
}

// A project chosen by path brings the key rule saved beside it, as the editor reads it.
TEST(PluginHost, AProjectChosenByPathPlaysByTheKeyFileBesideIt) {
    TempFolder folder;
    const std::string project = folder / "SONG.CVN";
    fs::copy_file(kExample, project);
    std::ofstream(project + ".keys") << "Corvane key rule 1\nreference 57\n";
    LilvHost host;
    Load(host, project);
    Play(host, {{57, 0, 60}}, 6000, {300});
    EXPECT_EQ(FirstDifference(host.Left, ExpectedMix(ReadPatch(kExample), {{57, 0, 60}}, 6000)),
              -1);
    EXPECT_TRUE(host.Log.empty()) << host.Log.front();
}

TEST(PluginHost, AProjectThatCannotBeReadIsLoggedAndLeavesItSilent) {
    TempFolder folder;
    const std::string junk = folder / "JUNK.CVN";
    std::ofstream(junk) << "not a project";
    struct Case {
        std::string path;
        std::string logged;
    };
    for (const Case& c :
         {Case{folder / "MISSING.CVN", "cannot open project " + (folder / "MISSING.CVN")},
          Case{junk, "cannot read project " + junk}}) {
        LilvHost host;
        Load(host, c.path);
        ASSERT_EQ(host.Log.size(), 1u);
        EXPECT_NE(host.Log[0].find(c.logged), std::string::npos) << host.Log[0];
        Play(host, {{60, 0, 60}}, 2000, {300});
        EXPECT_EQ(host.Left, std::vector<float>(2000, 0.0f));
        // Still alive: a good project plays.
        Load(host, kExample);
        Play(host, {{60, 0, 60}}, 2000, {300});
        EXPECT_EQ(FirstDifference(host.Left, ExpectedMix(ReadPatch(kExample), {{60, 0, 60}}, 2000)),
                  -1);
    }
}

// Several instances, each with its own project, start and play on several threads at once.
TEST(PluginHost, InstancesOnSeveralThreadsPlayAtOnce) {
    const std::vector<std::string> projects = {"bass-sweep.CVN", "sync-lead.CVN", "pwm-pad.CVN",
                                               "arpeggio.CVN"};
    std::vector<long> differences(projects.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < projects.size(); ++t)
        threads.emplace_back([&, t] {
            const std::string path = std::string(CORVANE_EXAMPLES_DIR) + "/" + projects[t];
            LilvHost host;
            Load(host, path);
            Play(host, {{55, 9, 55}}, 5000, {97});
            differences[t] =
                FirstDifference(host.Left, ExpectedMix(ReadPatch(path), {{55, 9, 55}}, 5000));
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(differences, std::vector<long>(projects.size(), -1));
}

// At another rate the mix is resampled: the note sounds at its time, as loud as at 44100 Hz.
TEST(PluginHost, OtherRatesAreResampled) {
    const std::uint32_t length = 44100 / 2;
    const std::vector<float> exact = ExpectedMix(ReadPatch(kExample), {{60, 0, 60}}, length);
    auto rms = [](const std::vector<float>& s, std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
        return std::sqrt(sum / double(to - from));
    };
    for (double rate : {48000.0, 96000.0, 22050.0}) {
        SCOPED_TRACE(rate);
        LilvHost host(rate);
        ASSERT_TRUE(host.Ok());
        Load(host, kExample);
        const auto frames = std::uint32_t(length * rate / 44100);
        Play(host, {{60, 0, 60}}, frames, {480});
        // Compare the loudness of the same stretch of time, past the resampler's delay.
        const double expected = rms(exact, 4410, length);
        const double got = rms(host.Left, std::size_t(4410 * rate / 44100), frames);
        EXPECT_NEAR(got, expected, expected * 0.05);
        EXPECT_EQ(host.Left, host.Right);
    }
}

}  // namespace
}  // namespace corvane::testing

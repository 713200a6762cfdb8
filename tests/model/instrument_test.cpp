// Instrument export: names, keys and loops, the files against readers of their formats, writing
// whole or not at all, cvnrender --instrument against its own renders at a key, and the
// SoundFont played by a real SoundFont player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "editor/instrument/instrument_export.h"
#include "editor/model/catalogue.h"
#include "editor/model/editor_state.h"
#include "editor/model/project_file.h"
#include "instrument_files.h"
#include "temp_folder.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing_support::FileText;
using testing_support::ReadSoundFont;
using testing_support::SfzProblems;
using testing_support::TempFolder;
using testing_support::WavSamples;

// A bipolar sawtooth at C4 (its pitch follows the key) recorded by a File dump: a C repeats
// every 2,697 samples, the other keys far less often.
Patch Organ() {
    Patch patch = EmptyPatch();
    PlaceModule(patch, 0, kOscillator);
    patch[0].Params[kOscBipolar] = 1;
    patch[0].InputLevel[1] = 6000;
    PlaceModule(patch, 1, kFileDump);
    patch[1].SampleFileName = "ORGAN.WAV";
    EditorState state;
    state.Cells = patch;
    state.PendingSource = {0, 1};
    state.PendingDestination = {1, 1};
    MakeConnection(state);
    return state.Cells;
}

InstrumentRequest OrganRequest(int low, int high, int step, std::int32_t samples) {
    InstrumentRequest request;
    request.Cells = Organ();
    request.Prefix = "ORGAN";
    request.LowKey = low;
    request.HighKey = high;
    request.Step = step;
    request.SampleCount = samples;
    return request;
}

// Runs a command through the shell, its output into out; the exit status.
int Shell(const std::string& command, std::string* out = nullptr) {
    TempFolder folder;
    const int status = std::system((command + " >" + folder / "out" + " 2>&1").c_str());
    if (out) *out = FileText(folder / "out");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

TEST(Instrument, NamesSayTheKeyWithoutCharactersSamplersTripOn) {
    EXPECT_EQ(InstrumentPrefix("songs/bass-sweep.CVN"), "BASS_SWEEP");
    EXPECT_EQ(InstrumentPrefix("my  pad (2).cvn"), "MY_PAD_2");
    EXPECT_EQ(InstrumentPrefix("--.CVN"), "CORVANE");
    EXPECT_EQ(InstrumentPrefix("a very long name.CVN"), "A_VERY_LON");
    EXPECT_EQ(NoteStem("BASS", 48), "BASS_048_C3");
    EXPECT_EQ(NoteStem("BASS", 49), "BASS_049_Cs3");
    EXPECT_EQ(NoteStem("BASS", 11), "BASS_011_Bm1");
    EXPECT_EQ(NoteStem("BASS", 127), "BASS_127_G9");
    for (int step : kKeySteps) EXPECT_EQ(KeyStepOfWord(KeyStepWord(step)), step);
    EXPECT_EQ(KeyStepOfWord("fifth"), 0);
}

TEST(Instrument, KeysAreLimitedToThoseTheKeyRuleReaches) {
    Patch bass = EmptyPatch();
    ASSERT_EQ(ReadProjectFile(CORVANE_EXAMPLES_DIR "/bass-sweep.CVN", bass), FileResult::Done);
    // Its saw sits at A1 (3300) for the reference key C4: 33 semitones down is all there is.
    const KeyPlan plan = PlanKeys(bass, kDefaultLowKey, kDefaultHighKey, kDefaultKeyStep);
    ASSERT_FALSE(plan.Keys.empty());
    EXPECT_EQ(plan.Keys.front(), 28);
    EXPECT_EQ(plan.Keys.back(), 96);
    ASSERT_EQ(plan.Skipped.size(), 1u);
    EXPECT_NE(plan.Skipped[0].find("would be -300 at key 24"), std::string::npos)
        << plan.Skipped[0];
    EXPECT_EQ(PlanKeys(bass, 0, 20, 1).Keys.size(), 0u);
}

TEST(Instrument, NotesLoopExactlyWhereTheStateRepeatsAndOthersAreOneShots) {
    const InstrumentRender render = RenderInstrument(OrganRequest(48, 72, 4, 11025));
    ASSERT_TRUE(render.Ok) << render.Problem;
    const auto& notes = render.Result.Notes;
    ASSERT_EQ(notes.size(), 7u);
    for (const InstrumentNote& note : notes) {
        ASSERT_EQ(note.Samples.size(), 11025u) << note.Stem;
        const bool c = note.Key % 12 == 0;
        EXPECT_EQ(note.Loops, c) << note.Stem;
        if (!note.Loops) continue;
        // The saw's phase starts at 0 and nothing else is heard: the repeat is from the very
        // start, and the loop begins at the margin.
        EXPECT_EQ(note.RepeatStart, 0);
        EXPECT_EQ(note.RepeatLength, 2697);
        EXPECT_EQ(note.LoopStart, kLoopMargin);
        EXPECT_EQ(note.LoopEnd, kLoopMargin + 2697);
        for (std::size_t n = note.LoopStart; n + 2697 < note.Samples.size(); ++n)
            ASSERT_EQ(note.Samples[n], note.Samples[n + 2697]) << note.Stem << " " << n;
    }
    const std::string report = InstrumentReport(render.Result);
    EXPECT_NE(report.find("ORGAN_060_C4.wav: keys 59 ... 62, loops from sample 8 to 2705"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("ORGAN_052_E3.wav: keys 51 ... 54, one-shot: its sound does not repeat "
                          "within 11025 samples"),
              std::string::npos)
        << report;
    // Too short for the loop and its margin after it: the repeat is found, the note is a one-shot.
    const InstrumentRender tight = RenderInstrument(OrganRequest(60, 60, 12, 2697 + 8 + 7));
    ASSERT_TRUE(tight.Ok);
    EXPECT_TRUE(tight.Result.Notes[0].Repeats);
    EXPECT_FALSE(tight.Result.Notes[0].Loops);
}

TEST(Instrument, FilesPassReadersOfTheirFormats) {
    TempFolder folder;
    const InstrumentRender render = RenderInstrument(OrganRequest(36, 84, 12, 8000));
    ASSERT_TRUE(render.Ok) << render.Problem;
    std::string why;
    ASSERT_EQ(WriteInstrument(render.Result, folder / "organ", false, &why), InstrumentWrite::Done)
        << why;
    std::vector<testing_support::SfzRegion> regions;
    const std::vector<std::string> problems = SfzProblems(folder / "organ/ORGAN.sfz", &regions);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    ASSERT_EQ(regions.size(), 5u);
    EXPECT_EQ(regions.front().Number("lokey"), 0);
    EXPECT_EQ(regions.back().Number("hikey"), 127);

    const testing_support::SoundFont sf = ReadSoundFont(folder / "organ/ORGAN.sf2");
    EXPECT_TRUE(sf.problems.empty()) << ::testing::PrintToString(sf.problems);
    EXPECT_EQ(sf.preset, 0);
    EXPECT_EQ(sf.bank, 0);
    ASSERT_EQ(sf.zones.size(), 5u);
    for (std::size_t z = 0; z < sf.zones.size(); ++z) {
        const InstrumentNote& note = render.Result.Notes[z];
        const auto& zone = sf.zones[z];
        const auto& sample = sf.samples[zone.sample];
        EXPECT_EQ(zone.lowKey, regions[z].Number("lokey"));
        EXPECT_EQ(zone.highKey, regions[z].Number("hikey"));
        EXPECT_EQ(zone.rootKey, note.Key);
        EXPECT_EQ(zone.sampleModes, note.Loops ? 1 : 0);
        EXPECT_EQ(sample.rate, 44100u);
        EXPECT_EQ(sample.originalPitch, note.Key);
        // The WAV file, the SoundFont's data and the engine's render hold the same samples.
        const std::vector<std::int16_t> wav =
            WavSamples(folder / ("organ/" + regions[z].opcodes.at("sample")), &why);
        EXPECT_EQ(wav, note.Samples);
        EXPECT_EQ(
            std::vector<std::int16_t>(sf.data.begin() + sample.start, sf.data.begin() + sample.end),
            note.Samples);
        if (note.Loops) {
            EXPECT_EQ(sample.loopStart - sample.start, std::uint32_t(note.LoopStart));
            EXPECT_EQ(sample.loopEnd - sample.start, std::uint32_t(note.LoopEnd));
            EXPECT_EQ(regions[z].Number("loop_start"), note.LoopStart);
            EXPECT_EQ(regions[z].Number("loop_end"), note.LoopEnd - 1);
        } else {
            EXPECT_EQ(regions[z].opcodes.at("loop_mode"), "one_shot");
        }
    }
}

TEST(Instrument, WritesWholeOrNotAtAll) {
    TempFolder folder;
    const std::string dir = folder / "out";
    const InstrumentRender render = RenderInstrument(OrganRequest(60, 72, 12, 3000));
    ASSERT_TRUE(render.Ok);
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder.Path()))
            names.push_back(fs::relative(e.path(), folder.Path()).string());
        std::sort(names.begin(), names.end());
        return names;
    };
    std::string why;
    ASSERT_EQ(WriteInstrument(render.Result, dir + "/", false, &why), InstrumentWrite::Done) << why;
    const std::vector<std::string> written = entries();
    EXPECT_EQ(written, (std::vector<std::string>{"out", "out/ORGAN.sf2", "out/ORGAN.sfz",
                                                 "out/ORGAN_060_C4.wav", "out/ORGAN_072_C5.wav"}));
    // An existing folder stays untouched unless it is to be replaced.
    testing_support::WriteBytes(dir + "/mine.txt", "keep");
    EXPECT_EQ(WriteInstrument(render.Result, dir, false, &why), InstrumentWrite::Exists);
    EXPECT_EQ(FileText(dir + "/mine.txt"), "keep");
    // A write that fails (a name the folder cannot hold) leaves everything as it was.
    Instrument broken = render.Result;
    broken.Notes.back().Stem = "no/such/folder";
    EXPECT_EQ(WriteInstrument(broken, dir, true, &why), InstrumentWrite::Failed);
    EXPECT_NE(why.find("no/such/folder.wav"), std::string::npos) << why;
    EXPECT_EQ(FileText(dir + "/mine.txt"), "keep");
    EXPECT_EQ(entries().size(), written.size() + 1);
    // Replaced, the folder holds the instrument alone, and nothing is left beside it.
    EXPECT_EQ(WriteInstrument(render.Result, dir, true, &why), InstrumentWrite::Done) << why;
    EXPECT_EQ(entries(), written);
    testing_support::WriteBytes(folder / "file", "");
    EXPECT_EQ(WriteInstrument(render.Result, folder / "file", true, &why), InstrumentWrite::Failed);
    EXPECT_EQ(WriteInstrument(render.Result, "/", true, &why), InstrumentWrite::Failed);
}

TEST(Instrument, RefusesWhatCannotBeExportedAndStopsWhenCancelled) {
    InstrumentRequest request = OrganRequest(60, 60, 12, 1000);
    request.Cells[1] = CellRecord{};
    EXPECT_NE(RenderInstrument(request).Problem.find("no File dump"), std::string::npos);
    request = OrganRequest(60, 60, 12, 1000);
    request.DumpCell = 0;
    EXPECT_NE(RenderInstrument(request).Problem.find("holds no File dump"), std::string::npos);
    // C4's saw at 6000 would leave the pitch range far above key 127's reach.
    request = OrganRequest(0, 127, 1, 1000);
    request.Cells[0].InputLevel[1] = 11000;
    const InstrumentRender high = RenderInstrument(request);
    ASSERT_TRUE(high.Ok);
    EXPECT_EQ(high.Result.Notes.back().Key, 70);
    EXPECT_EQ(high.Skipped.size(), 57u);
    std::atomic<bool> cancel{true};
    const InstrumentRender stopped = RenderInstrument(OrganRequest(48, 72, 4, 1000), &cancel);
    EXPECT_TRUE(stopped.Cancelled);
    EXPECT_FALSE(stopped.Ok);
}

// cvnrender --instrument writes the very samples cvnrender renders at each key, and refuses
// to overwrite a folder without --force.
TEST(Instrument, CvnrenderExportsTheRendersOfEachKey) {
    TempFolder folder;
    const std::string project = folder / "organ.CVN";
    ASSERT_EQ(WriteProjectFile(project, Organ()), FileResult::Done);
    const std::string cvnrender = std::string(CVNRENDER_PATH) + " --engine " + CVNVSE_PATH;
    const std::string export_ = cvnrender + " --length 3000 --unit samples --keys-step sixth " +
                                "--low-key 45 --high-key 64 --instrument " +
                                Quoted(folder / "inst") + " " + Quoted(project);
    std::string out;
    ASSERT_EQ(Shell("cd " + Quoted(folder.Path()) + " && " + export_, &out), 0) << out;
    EXPECT_NE(out.find("Note 3 of 3"), std::string::npos) << out;
    EXPECT_NE(out.find("ORGAN_054_Fs3.wav: keys 50 ... 58, one-shot"), std::string::npos) << out;
    for (int key : {45, 54, 63}) {
        const std::string dir = folder / ("key" + std::to_string(key));
        ASSERT_EQ(Shell(cvnrender + " --length 3000 --unit samples --key " + std::to_string(key) +
                            " --output-dir " + Quoted(dir) + " " + Quoted(project),
                        &out),
                  0)
            << out;
        EXPECT_EQ(FileText(dir + "/ORGAN.WAV"),
                  FileText(folder / ("inst/" + NoteStem("ORGAN", key) + ".wav")))
            << key;
    }
    EXPECT_EQ(Shell(export_, &out), 64);
    EXPECT_NE(out.find("exists; --force replaces it"), std::string::npos) << out;
    EXPECT_EQ(Shell(export_ + " --force --keys-step octave", &out), 0) << out;
    EXPECT_EQ(fs::exists(folder / "inst/ORGAN_054_Fs3.wav"), false);
    EXPECT_EQ(Shell(export_ + " --force --dump 2", &out), 64);
    EXPECT_NE(out.find("the project has 1 File dumps"), std::string::npos) << out;
    const std::pair<const char*, const char*> refused[] = {
        {"--keys-step fifth", "--keys-step must be semitone, third, sixth or octave"},
        {"--low-key 128", "--low-key takes a key number from 0 to 127"},
        {"--high-key C4",
         "--high-key takes a key number from 0 to 127 (60 is middle C), not \"C4\""},
        {"--low-key 70", "--low-key must not be above --high-key"},
        {"--dump 0", "--dump takes a File dump's number from 1 to 10"},
        {"--key 60", "--instrument cannot be used with --key"},
        {"--validate", "--instrument cannot be used with --validate"},
        {"--output-dir /tmp", "--instrument cannot be used with --output-dir"},
        {"--force --length 0", "--length takes a positive number"},
    };
    for (auto [options, message] : refused) {
        EXPECT_EQ(Shell(export_ + " " + options, &out), 64) << options;
        EXPECT_NE(out.find(message), std::string::npos) << options << ": " << out;
    }
    // Nothing was left beside the instrument by any of it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 5);
}

// The example instrument is what scripts/make-example-instrument.sh exports today.
TEST(Instrument, TheExampleIsWhatTheExportMakes) {
    TempFolder folder;
    const std::string examples = CORVANE_EXAMPLES_DIR "/instrument";
    std::string out;
    ASSERT_EQ(Shell(std::string(CVNRENDER_PATH) + " --instrument " + Quoted(folder / "SOFT_SAW") +
                        " --keys-step sixth --low-key 36 --high-key 72 --length 0.1 " +
                        Quoted(examples + "/soft-saw.CVN"),
                    &out),
              0)
        << out;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder / "SOFT_SAW")) {
        const std::string name = e.path().filename().string();
        names.push_back(name);
        EXPECT_EQ(FileText(e.path()), FileText(examples + "/SOFT_SAW/" + name)) << name;
    }
    EXPECT_EQ(names.size(), 7u);
    EXPECT_EQ(
        std::distance(fs::directory_iterator(examples + "/SOFT_SAW"), fs::directory_iterator()), 7);
    EXPECT_TRUE(SfzProblems(examples + "/SOFT_SAW/SOFT_SAW.sfz").empty());
}

// Standard MIDI file of one track, a tick a millisecond: (key, on at ms, off at ms) notes on
// channel 1 at full velocity.
std::string MidiFile(const std::vector<std::array<int, 3>>& notes) {
    std::vector<std::pair<int, std::string>> events;
    for (auto [key, on, off] : notes) {
        events.push_back({on, std::string{'\x90', char(key), '\x7f'}});
        events.push_back({off, std::string{'\x80', char(key), '\x00'}});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string track = std::string("\x00\xff\x51\x03\x07\x53\x00", 7);  // 480,000 µs a beat
    int now = 0;
    for (const auto& [at, bytes] : events) {
        int delta = at - now;
        now = at;
        std::string vlq(1, char(delta & 0x7F));
        while (delta >>= 7) vlq.insert(vlq.begin(), char(0x80 | (delta & 0x7F)));
        track += vlq + bytes;
    }
    track += std::string("\x00\xff\x2f\x00", 4);
    auto be32 = [](std::size_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    return std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xe0", 14) + "MTrk" + be32(track.size()) +
           track;  // 480 ticks a beat
}

double Rms(const std::vector<double>& v, double from, double to) {
    double sum = 0;
    const auto a = std::size_t(from * 44100), b = std::size_t(to * 44100);
    for (std::size_t n = a; n < b; ++n) sum += v[n] * v[n];
    return std::sqrt(sum / double(b - a));
}

// The period, in samples, at which a stretch best matches itself (normalised autocorrelation):
// the first peak within a hair of the best, since every multiple of the period matches as well,
// refined between lags.
double Period(const std::vector<double>& v, double from, double to) {
    const auto a = std::size_t(from * 44100), b = std::size_t(to * 44100);
    auto correlation = [&](int lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t n = a; n + lag < b; ++n) {
            xy += v[n] * v[n + lag];
            xx += v[n] * v[n];
            yy += v[n + lag] * v[n + lag];
        }
        return xy / std::sqrt(xx * yy + 1e-9);
    };
    std::vector<double> c(602);
    double top = -1;
    for (int lag = 60; lag < 602; ++lag) top = std::max(top, c[lag] = correlation(lag));
    int best = 61;
    while (best < 600 && !(c[best] >= top - 0.01 && c[best] >= c[best + 1])) ++best;
    const double l = c[best - 1], m = c[best], r = c[best + 1];
    return best + 0.5 * (l - r) / (l - 2 * m + r);
}

// The best normalised correlation of a stretch of the player's output with a stretch of a
// note, over the lags within one of the note's periods.
double Likeness(const std::vector<double>& played, double at, const std::vector<std::int16_t>& note,
                int lags) {
    const auto a = std::size_t(at * 44100);
    const std::size_t length = 2048, from = 1000;
    double best = -1;
    for (int lag = 0; lag < lags; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t n = 0; n < length; ++n) {
            const double x = played[a + n], y = note[from + lag + n];
            xy += x * y, xx += x * x, yy += y * y;
        }
        best = std::max(best, xy / std::sqrt(xx * yy + 1e-9));
    }
    return best;
}

TEST(Instrument, ASoundFontPlayerPlaysTheRightNotesAtTheRightPitchAndSustainsLoops) {
    ASSERT_EQ(Shell("command -v fluidsynth"), 0) << "fluidsynth is missing: run scripts/deps.sh";
    TempFolder folder;
    // C3, E3, G#3, C4: the Cs loop, the others are one-shots of a quarter second.
    const InstrumentRender render = RenderInstrument(OrganRequest(48, 60, 4, 11025));
    ASSERT_TRUE(render.Ok);
    ASSERT_EQ(WriteInstrument(render.Result, folder / "inst", false, nullptr),
              InstrumentWrite::Done);
    testing_support::WriteBytes(folder / "tune.mid",
                                MidiFile({{60, 0, 1500}, {52, 1600, 2100}, {61, 2200, 2700}}));
    std::string out;
    ASSERT_EQ(Shell("fluidsynth -ni -q -T raw -O s16 -E little -F " + Quoted(folder / "out.raw") +
                        " -r 44100 -R 0 -C 0 -g 0.5 " + Quoted(folder / "inst/ORGAN.sf2") + " " +
                        Quoted(folder / "tune.mid"),
                    &out),
              0)
        << out;
    const std::string raw = FileText(folder / "out.raw");
    std::vector<double> left;  // the note is in the middle: both channels alike
    for (std::size_t at = 0; at + 3 < raw.size(); at += 4)
        left.push_back(static_cast<std::int16_t>(testing_support::Le16(raw, at)));
    ASSERT_GT(left.size(), std::size_t(2.8 * 44100));

    // C4 held for 1.5 s sustains on its loop long after its quarter second of samples ended.
    const double attack = Rms(left, 0.05, 0.2);
    EXPECT_GT(attack, 1000);
    EXPECT_GT(Rms(left, 1.0, 1.45), 0.8 * attack);
    EXPECT_NEAR(Period(left, 1.0, 1.3), 44100 / 261.6256, 0.3);
    // E3 plays its own note (its sample, not C3's or G#3's), and as a one-shot it stops when
    // its samples do.
    const auto& notes = render.Result.Notes;
    EXPECT_GT(Likeness(left, 1.65, notes[1].Samples, 300), 0.95);
    EXPECT_LT(Likeness(left, 1.65, notes[0].Samples, 300), 0.8);
    EXPECT_LT(Likeness(left, 1.65, notes[2].Samples, 300), 0.8);
    EXPECT_NEAR(Period(left, 1.65, 1.8), 44100 / 164.8138, 0.3);
    EXPECT_LT(Rms(left, 1.9, 2.05), 0.01 * attack);
    // C#4 is C4's sample a semitone up.
    EXPECT_NEAR(Period(left, 2.3, 2.6), 44100 / 277.1826, 0.3);
}

}  // namespace
}  // namespace corvane

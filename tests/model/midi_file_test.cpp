// Standard MIDI files: ticks to samples through the tempo map, the tracks merged, running
// status, the writer's round trip, and the errors a broken file gets.
#include "editor/model/midi_file.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

std::string Chunk(const char* type, const std::string& body) {
    std::string out(type, 4);
    const auto n = std::uint32_t(body.size());
    for (int shift : {24, 16, 8, 0}) out += char((n >> shift) & 0xFF);
    return out + body;
}

std::string Header(int format, int tracks, int division) {
    return Chunk("MThd", std::string{0, char(format), 0, char(tracks), char(division >> 8),
                                     char(division & 0xFF)});
}

std::string B(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out += char(b);
    return out;
}

TimedMidi Event(std::int64_t sample, int status, int data1, int data2) {
    TimedMidi event;
    event.Sample = sample;
    event.Bytes = {std::uint8_t(status), std::uint8_t(data1), std::uint8_t(data2)};
    event.Size = 3;
    return event;
}

TEST(MidiFile, TempoMapAndTracksGiveEverySample) {
    // 96 ticks a quarter. Track 1: the tempo, 120 a minute, then 60 a minute from tick 192.
    // Track 2: a note on at tick 96 (0.5 s), running status for the next two events.
    const std::string tempo =
        B({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us
           0x81, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    const std::string notes = B({0x60, 0x90, 60,   100,  // tick 96: 0.5 s
                                 0x60, 64,   90,         // tick 192: 1 s (running status)
                                 0x30, 60,   0,          // tick 240: 1 s + 0.5 s at 60 bpm
                                 0x00, 0xB0, 64,   127,  // sustain down at the same tick
                                 0x00, 0xC0, 5,          // a program change is left out
                                 0x81, 0x40, 0x80, 64,  0, 0x00, 0xFF, 0x2F, 0x00});  // 2 s on
    const MidiFileResult read =
        ParseMidiFile(Header(1, 2, 96) + Chunk("MTrk", tempo) + Chunk("MTrk", notes));
    ASSERT_TRUE(read.Ok) << read.Error;
    const std::vector<TimedMidi> expected{Event(22050, 0x90, 60, 100), Event(44100, 0x90, 64, 90),
                                          Event(66150, 0x90, 60, 0), Event(66150, 0xB0, 64, 127),
                                          Event(66150 + 88200, 0x80, 64, 0)};
    EXPECT_EQ(read.Performance.Events, expected);
    EXPECT_EQ(read.Performance.EndSample, 66150 + 88200);
}

TEST(MidiFile, SmpteDivisionCountsFramesAndTicks) {
    // 25 frames a second, 40 ticks a frame: 1000 ticks a second.
    const std::string notes = B({0x83, 0x74, 0x90, 69, 127, 0x00, 0xFF, 0x2F, 0x00});  // tick 500
    const MidiFileResult read =
        ParseMidiFile(Header(0, 1, (0xE7 << 8) | 40) + Chunk("MTrk", notes));
    ASSERT_TRUE(read.Ok) << read.Error;
    ASSERT_EQ(read.Performance.Events.size(), 1u);
    EXPECT_EQ(read.Performance.Events[0].Sample, 22050);
}

TEST(MidiFile, WrittenPerformanceReadsBackAtTheSameSamples) {
    MidiPerformance played;
    played.Events = {Event(0, 0x90, 60, 127), Event(1, 0x90, 67, 3), Event(1, 0xB0, 64, 0),
                     Event(300000, 0x80, 60, 64), Event(10000000, 0x80, 67, 0)};
    played.EndSample = 10000220;
    const MidiFileResult read = ParseMidiFile(MidiFileBytes(played));
    ASSERT_TRUE(read.Ok) << read.Error;
    EXPECT_EQ(read.Performance.Events, played.Events);
    EXPECT_EQ(read.Performance.EndSample, played.EndSample);
}

TEST(MidiFile, BrokenFilesSayWhatAndWhere) {
    const std::string header = Header(0, 1, 96);
    const struct {
        std::string Bytes;
        std::string Error;
    } cases[] = {
        {"RIFF....", "not a standard MIDI file (no MThd header at byte 0)"},
        {Header(2, 1, 96) + Chunk("MTrk", B({0x00, 0xFF, 0x2F, 0x00})),
         "MIDI file format 2 holds independent sequences, not one performance"},
        {header, "track 1 at byte 14: missing (the header names 1 tracks)"},
        {header + Chunk("MTrk", B({0x00, 60, 100})),
         "track 1 at byte 23: data byte without a status"},
        {header + Chunk("MTrk", B({0x00, 0x90, 60})),
         "track 1 at byte 22: channel message cut off"},
        {header + Chunk("MTrk", B({0x00, 0x90, 60, 200})),
         "track 1 at byte 25: data byte out of range"},
        {header + Chunk("MTrk", B({0x00, 0xFF, 0x51, 0x03, 0x07})),
         "track 1 at byte 26: bad tempo"},
        {header + Chunk("MTrk", "abc").substr(0, 9),
         "track 1 at byte 14: chunk longer than the file"},
    };
    for (const auto& c : cases) {
        const MidiFileResult read = ParseMidiFile(c.Bytes);
        EXPECT_FALSE(read.Ok);
        EXPECT_EQ(read.Error, c.Error);
    }
    EXPECT_EQ(ReadMidiFile("/nonexistent/x.mid").Error,
              "cannot open /nonexistent/x.mid: No such file or directory");
}

}  // namespace
}  // namespace corvane

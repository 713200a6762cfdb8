// Live playing through a real sound server: a private JACK server on its dummy back end, a MIDI
// client playing a chord into the editor's own MIDI port, and a client recording the editor's
// audio output. What is heard is, sample for sample, the exact render of the notes at the samples
// the synthesiser says they fell on, and the performance render of what it recorded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "child_process.h"
#include "editor/live/audio_output.h"
#include "editor/live/live_synth.h"
#include "editor/live/midi_input.h"
#include "editor/live/performance.h"
#include "expected_mix.h"
#include "temp_folder.h"

namespace corvane::testing {
namespace {

using testing_support::AwaitFor;
using testing_support::Child;
using testing_support::FileText;
using testing_support::TempFolder;

// The keyboard: a chord, then its notes let go one by one, a few blocks apart.
struct Keys {
    jack_port_t* Port = nullptr;
    std::atomic<bool> Play{false};
    std::atomic<int> Cycle{0};
};
int KeysProcess(jack_nframes_t frames, void* arg) {
    auto* keys = static_cast<Keys*>(arg);
    void* buffer = jack_port_get_buffer(keys->Port, frames);
    jack_midi_clear_buffer(buffer);
    if (!keys->Play) return 0;
    const int cycle = keys->Cycle++;
    const jack_midi_data_t on60[] = {0x90, 60, 127}, on64[] = {0x90, 64, 90},
                           off60[] = {0x80, 60, 0}, off64[] = {0x80, 64, 0};
    if (cycle == 0) {
        jack_midi_event_write(buffer, 5, on60, 3);
        jack_midi_event_write(buffer, 5, on64, 3);
    }
    if (cycle == 40) jack_midi_event_write(buffer, 17, off60, 3);
    if (cycle == 80) jack_midi_event_write(buffer, 100, off64, 3);
    return 0;
}

// The ear: records its input from the first cycle on.
struct Ear {
    jack_port_t* Port = nullptr;
    std::vector<float> Samples;
    std::atomic<std::size_t> Filled{0};
    std::atomic<bool> Listen{false};
};
int EarProcess(jack_nframes_t frames, void* arg) {
    auto* ear = static_cast<Ear*>(arg);
    if (!ear->Listen) return 0;
    const auto* in = static_cast<const float*>(jack_port_get_buffer(ear->Port, frames));
    const std::size_t at = ear->Filled;
    const std::size_t n = std::min<std::size_t>(frames, ear->Samples.size() - at);
    std::copy(in, in + n, ear->Samples.begin() + long(at));
    ear->Filled = at + n;
    return 0;
}

std::string PortMatching(jack_client_t* client, const char* pattern, const char* type,
                         unsigned long flags) {
    const char** ports = jack_get_ports(client, pattern, type, flags);
    std::string name = ports && ports[0] ? ports[0] : "";
    jack_free(ports);
    return name;
}

TEST(JackLive, AChordFromJackMidiIsHeardExactly) {
    TempFolder folder;
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    const std::string server = "corvane-live-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    setenv("CORVANE_AUDIO", "jack", 1);
    setenv("CORVANE_MIDI", "jack", 1);
    // A long client timeout: on a busy machine a client running late is waited for, not dropped.
    Child jackd({"jackd", "-n", server, "--no-realtime", "-t", "20000", "-d", "dummy", "-r",
                 "44100", "-p", "128"},
                folder / "jackd.log");
    jack_client_t* keysClient = nullptr;
    ASSERT_TRUE(AwaitFor(std::chrono::seconds(20), [&] {
        keysClient = jack_client_open("keys", JackNoStartServer, nullptr);
        return keysClient != nullptr;
    })) << FileText(folder / "jackd.log");
    jack_client_t* earClient = nullptr;
    ASSERT_TRUE(AwaitFor(std::chrono::seconds(20), [&] {
        earClient = jack_client_open("ear", JackNoStartServer, nullptr);
        return earClient != nullptr;
    })) << FileText(folder / "jackd.log");

    // The server takes clients a moment before its own ports are there.
    ASSERT_TRUE(AwaitFor(std::chrono::seconds(20), [&] {
        return jack_port_by_name(keysClient, "system:playback_1") != nullptr;
    }));
    const Patch cells = ReadPatch(std::string(CORVANE_EXAMPLES_DIR) + "/bass-sweep.CVN");
    std::string why;
    auto sounds = live::PrepareKeySounds(cells, why);
    ASSERT_TRUE(sounds) << why;
    live::LiveSynth synth;
    ASSERT_TRUE(synth.SendSounds(sounds));
    live::AudioOutput audio;
    // Servers started side by side (other tests, other users of the machine) can make the
    // first try miss the server's ports.
    ASSERT_TRUE(AwaitFor(std::chrono::seconds(20), [&] {
        return audio.Start(synth, live::kDefaultBufferFrames, why);
    })) << why;
    EXPECT_EQ(audio.Description(), "JACK, 128 samples a block (2.9 ms)");
    live::MidiInput midi;
    ASSERT_TRUE(midi.Open(synth, why)) << why;
    EXPECT_EQ(midi.SystemName(), "JACK MIDI");

    Keys keys;
    Ear ear;
    ear.Samples.assign(20 * 44100, 0.0f);
    keys.Port = jack_port_register(keysClient, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    ear.Port = jack_port_register(earClient, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(keysClient, KeysProcess, &keys);
    jack_set_process_callback(earClient, EarProcess, &ear);
    ASSERT_EQ(jack_activate(keysClient), 0);
    ASSERT_EQ(jack_activate(earClient), 0);
    const std::string midiPort =
        PortMatching(keysClient, "CORVEDIT input", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    const std::string audioPort =
        PortMatching(keysClient, "outport 0", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    ASSERT_FALSE(midiPort.empty());
    ASSERT_FALSE(audioPort.empty());
    ASSERT_EQ(jack_connect(keysClient, "keys:out", midiPort.c_str()), 0);
    ASSERT_EQ(jack_connect(earClient, audioPort.c_str(), "ear:in"), 0);
    // The system's MIDI sources include the keyboard, and not the editor's own port.
    const std::vector<std::string> sources = midi.Sources();
    EXPECT_NE(std::find(sources.begin(), sources.end(), "keys:out"), sources.end());
    for (const std::string& source : sources) EXPECT_EQ(source.find("CORVEDIT"), std::string::npos);

    // One performance of the chord: what the synthesiser took, and what the ear heard, from the
    // first cycle after start on.
    struct Take {
        std::vector<TimedMidi> Played;
    };
    auto perform = [&]() -> Take {
        Take take;
        ear.Filled = 0;
        keys.Cycle = 0;
        ear.Listen = true;
        keys.Play = true;
        // Until the synthesiser has taken all four events, and the ear has heard well past them.
        AwaitFor(std::chrono::seconds(60), [&] {
            synth.Collect(&take.Played);
            return take.Played.size() >= 4;
        });
        const std::size_t enough = std::min(ear.Filled + 5000, ear.Samples.size());
        AwaitFor(std::chrono::seconds(60), [&] { return ear.Filled >= enough; });
        keys.Play = false;
        ear.Listen = false;
        synth.Collect(&take.Played);
        return take;
    };
    // What is wrong with a take: empty when it is heard exactly as the notes render, and the
    // performance render of what the synthesiser recorded is that too.
    auto problem = [&](const Take& take) -> std::string {
        const std::vector<TimedMidi>& played = take.Played;
        if (played.size() != 4) return std::to_string(played.size()) + " events taken, not 4";
        std::vector<Note> notes;
        for (const TimedMidi& event : played) {
            if (event.Bytes[0] == 0x90)
                notes.push_back({event.Bytes[1], event.Bytes[2], event.Sample});
            for (Note& note : notes)
                if (event.Bytes[0] == 0x80 && note.Key == event.Bytes[1]) note.Off = event.Sample;
        }
        // The chord came in one block and sounds together; the releases, 40 cycles apart, reach
        // the synthesiser at the start of a block, within one block of where they were played.
        if (notes.size() != 2 || notes[0].On != notes[1].On || notes[0].On % 128 != 0 ||
            std::abs(notes[1].Off - notes[0].Off - 40 * 128) > 128)
            return "the notes were not taken as played";
        // Where the take's first sample lies in the recording: the chord's first sound.
        const std::int64_t first = notes[0].On;
        for (Note& note : notes) note.On -= first, note.Off -= first;
        const std::int64_t length = notes[1].Off + voices::kFadeSamples + 1000;
        const std::vector<std::int16_t> expected = ExpectedLevels(cells, notes, length);
        const auto firstSound = [](auto begin, auto end) {
            return std::find_if(begin, end, [](auto v) { return v != 0; }) - begin;
        };
        const std::int64_t start = firstSound(ear.Samples.begin(), ear.Samples.end()) -
                                   firstSound(expected.begin(), expected.end());
        if (start < 0 || start + length > std::int64_t(ear.Filled.load()))
            return "the chord is not where it can be compared";
        std::vector<std::int16_t> recorded;
        for (std::int64_t i = 0; i < length; ++i)
            recorded.push_back(std::int16_t(ear.Samples[std::size_t(start + i)] * 32768.0f));
        if (long at = FirstDifference(recorded, expected); at >= 0)
            return "heard differs from the render at sample " + std::to_string(at);
        MidiPerformance performance;
        for (TimedMidi event : played) {
            event.Sample -= first;
            performance.Events.push_back(event);
        }
        performance.EndSample = notes[1].Off;
        const live::PerformanceResult rendered = live::RenderPerformance(cells, performance);
        if (!rendered.Ok) return rendered.Problem;
        const std::vector<std::int16_t> whole(expected.begin(), expected.end() - 1000);
        if (long at = FirstDifference(rendered.Dumps[0], whole); at >= 0)
            return "the performance render differs at sample " + std::to_string(at);
        return "";
    };
    // A dummy server without real-time scheduling on a busy machine may miss a cycle of one of
    // the clients, which breaks the sound (and is not always reported before the take ends): a
    // take that is not exact is played again. A fault of the synthesiser spoils every take.
    std::string wrong = "not played";
    int takes = 0;
    while (takes < 8 && !wrong.empty()) {
        wrong = problem(perform());
        ++takes;
    }
    // A source can also be listened to directly (the keyboard has played all its notes).
    EXPECT_TRUE(midi.Connect("keys:out", why)) << why;
    EXPECT_EQ(midi.Connected(), "keys:out");
    jack_client_close(keysClient);
    jack_client_close(earClient);
    audio.Stop();
    EXPECT_EQ(wrong, "") << "in each of " << takes << " takes";
}

}  // namespace
}  // namespace corvane::testing

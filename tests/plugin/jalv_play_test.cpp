// A real host: jalv, on a private JACK server with the dummy back end, restores a session that
// holds a project, takes a note from a JACK MIDI client and plays exactly the engine's render of
// the note, which a second client records.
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
#include <filesystem>
#include <fstream>
#include <thread>

#include "child_process.h"
#include "lilv_host.h"
#include "plugin_test_support.h"
#include "temp_folder.h"

namespace corvane::testing {
namespace {

using testing_support::AwaitFor;
using testing_support::Child;
using testing_support::FileText;
using testing_support::TempFolder;

// The keyboard and the ear: one client sends a note, another records what comes back.
// The plug-in may still be loading its session when the first note comes, and a note that comes
// before the project is silent: the keys strike again every second until the ear hears one.
struct Keys {
    jack_port_t* Port = nullptr;
    std::atomic<bool> Send{false};
    std::atomic<bool> Heard{false};
    std::atomic<bool> Release{false};  // a note-off once heard, so that the next take starts silent
    std::atomic<bool> Released{false};
    jack_nframes_t SinceLast = 0;
    bool Sounding = false;
};
struct Ear {
    jack_port_t* Port = nullptr;
    Keys* Striker = nullptr;
    std::vector<float> Samples;
    std::atomic<std::size_t> Filled{0};
    std::atomic<std::size_t> HeardAt{0};  // where the first sound is, once Keys->Heard
};

int KeysProcess(jack_nframes_t frames, void* arg) {
    auto* keys = static_cast<Keys*>(arg);
    void* buffer = jack_port_get_buffer(keys->Port, frames);
    jack_midi_clear_buffer(buffer);
    if (keys->Release && !keys->Released) {
        const jack_midi_data_t off[] = {0x80, 60, 0};
        jack_midi_event_write(buffer, 0, off, 3);
        keys->Released = true;
    }
    if (!keys->Send || keys->Heard) return 0;
    keys->SinceLast += frames;
    if (keys->Sounding && keys->SinceLast < 44100) return 0;
    if (keys->Sounding) {
        const jack_midi_data_t off[] = {0x80, 60, 0};
        jack_midi_event_write(buffer, 0, off, 3);
    }
    const jack_midi_data_t on[] = {0x90, 60, 127};
    jack_midi_event_write(buffer, frames / 3, on, 3);
    keys->Sounding = true;
    keys->SinceLast = 0;
    return 0;
}

int EarProcess(jack_nframes_t frames, void* arg) {
    auto* ear = static_cast<Ear*>(arg);
    const auto* in = static_cast<const float*>(jack_port_get_buffer(ear->Port, frames));
    std::size_t at = ear->Filled;
    const std::size_t n = std::min<std::size_t>(frames, ear->Samples.size() - at);
    std::copy(in, in + n, ear->Samples.begin() + long(at));
    if (!ear->Striker->Heard && std::any_of(in, in + n, [](float x) { return x != 0.0f; })) {
        ear->HeardAt = at;
        ear->Striker->Heard = true;
    }
    ear->Filled = at + n;
    return 0;
}

TEST(Jalv, LoadsTheSessionAndPlaysTheNoteExactly) {
    TempFolder folder;
    const std::string project = std::string(CORVANE_EXAMPLES_DIR) + "/bass-sweep.CVN";
    const std::string session = folder / "session";
    {
        LilvHost host;
        ASSERT_TRUE(host.Ok());
        host.SetProject(project);
        host.Run(1);
        ASSERT_TRUE(host.SaveState(session));
    }

    // Waiting for the server, each try that finds none would print a complaint.
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    const std::string server = "corvane-test-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    Child jackd({"jackd", "-n", server, "--no-realtime", "-d", "dummy", "-r", "44100", "-p", "256"},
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
    ASSERT_EQ(jack_get_sample_rate(keysClient), 44100u);

    Child jalv({"jalv", "-x", "-n", "corvane", "-l", session, kPluginUri}, folder / "jalv.log");
    ASSERT_TRUE(AwaitFor(std::chrono::seconds(30), [&] {
        return jack_port_by_name(keysClient, "corvane:out_left") != nullptr &&
               jack_port_by_name(keysClient, "corvane:control") != nullptr;
    })) << FileText(folder / "jalv.log");

    // A server that misses its deadline (an overloaded machine: xruns) drops or repeats blocks, and
    // no host can play exactly through that: such a take is tried again, a clean one must be exact.
    std::atomic<int> xruns{0};
    jack_set_xrun_callback(
        keysClient,
        [](void* count) {
            ++*static_cast<std::atomic<int>*>(count);
            return 0;
        },
        &xruns);
    const std::size_t compared = 20000;
    const std::size_t length = 60 * 44100;
    const std::vector<float> expected = ExpectedMix(ReadPatch(project), {{60, 0, 60}}, compared);
    std::size_t lead = 0;
    while (lead < compared && expected[lead] == 0.0f) ++lead;
    jack_port_t* keysPort =
        jack_port_register(keysClient, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_port_t* earPort =
        jack_port_register(earClient, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    long difference = -2;
    int take = 0;
    for (; take < 4; ++take) {
        Keys keys;
        Ear ear;
        ear.Striker = &keys;
        ear.Samples.assign(length, 0.0f);
        keys.Port = keysPort;
        ear.Port = earPort;
        jack_set_process_callback(keysClient, KeysProcess, &keys);
        jack_set_process_callback(earClient, EarProcess, &ear);
        ASSERT_EQ(jack_activate(keysClient), 0);
        ASSERT_EQ(jack_activate(earClient), 0);
        ASSERT_EQ(jack_connect(keysClient, "keys:out", "corvane:control"), 0);
        ASSERT_EQ(jack_connect(earClient, "corvane:out_left", "ear:in"), 0);
        const int xrunsBefore = xruns;
        keys.Send = true;
        const bool heard = AwaitFor(std::chrono::seconds(90), [&] {
            return ear.Filled == length ||
                   (keys.Heard && ear.Filled >= ear.HeardAt + compared + 1024);
        });
        keys.Release = true;
        AwaitFor(std::chrono::seconds(5), [&] { return bool(keys.Released); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the release's fade
        jack_deactivate(keysClient);
        jack_deactivate(earClient);
        ASSERT_TRUE(heard) << FileText(folder / "jalv.log");
        ASSERT_TRUE(jalv.Running()) << FileText(folder / "jalv.log");

        // The note lands somewhere in the recording: from there on it is the render, exactly.
        std::size_t first = 0;
        while (first < length && ear.Samples[first] == 0.0f) ++first;
        ASSERT_LE(first + compared, std::size_t(ear.Filled)) << "nothing heard";
        ASSERT_GE(first, lead);
        const std::vector<float> heardNote(ear.Samples.begin() + long(first - lead),
                                           ear.Samples.begin() + long(first - lead + compared));
        difference = FirstDifference(heardNote, expected);
        if (difference == -1 || xruns == xrunsBefore) break;
    }
    jack_client_close(keysClient);
    jack_client_close(earClient);
    EXPECT_EQ(difference, -1) << "take " << take << ", " << xruns << " xruns in all";
}

}  // namespace
}  // namespace corvane::testing

// MIDI in for the live synthesiser, through RtMidi.
#include "editor/live/midi_input.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <cstdlib>

#include "editor/live/live_synth.h"

namespace corvane::live {
namespace {

// Opens MIDI inputs on the first system of the table that works and passes what arrives to
// LiveSynth::PlayFromMidi. Open comes first: it sets the synth, the port records the callbacks
// point at, and the API number that Connect uses again. The editor's own port plays through queue
// 0 and a connected source through queue 1, so each queue keeps a single producer.
struct System {
    RtMidi::Api Api;
    const char* Name;
    const char* Shown;
};
constexpr System kSystems[] = {{RtMidi::LINUX_ALSA, "alsa", "ALSA sequencer"},
                               {RtMidi::UNIX_JACK, "jack", "JACK MIDI"}};

// RtMidi reports errors through exceptions, and warnings on the console unless told otherwise.
void Quiet(RtMidiError::Type, const std::string&, void*) {}

}  // namespace

MidiInput::MidiInput() = default;
MidiInput::~MidiInput() {
    // Destroying the RtMidi clients here ends their callbacks while ports_ and synth_, which
    // Received reaches through its data pointer, still exist. Left to the members' own
    // destruction, ports_ would go first, being declared last.
    connected_.reset();
    port_.reset();
}

void MidiInput::Received(double, std::vector<unsigned char>* message, void* data) {
    auto* port = static_cast<Port*>(data);
    if (message && !message->empty())
        port->Owner->synth_->PlayFromMidi(port->Index, message->data(), int(message->size()));
}

bool MidiInput::Open(LiveSynth& synth, std::string& why) {
    synth_ = &synth;
    // The callbacks are given the addresses of these elements, so they must stay in place while a
    // port is open.
    ports_[0] = {this, 0};
    ports_[1] = {this, 1};
    const char* chosen = std::getenv("CORVANE_MIDI");
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    std::string tried;
    for (const System& system : kSystems) {
        // Unset or empty, the variable lets both systems be tried in table order; "jack" skips
        // ALSA. A name that matches neither leaves tried empty, and the reason is then "no MIDI
        // system".
        if (chosen && *chosen && system.Name != std::string(chosen)) continue;
        if (std::find(compiled.begin(), compiled.end(), system.Api) == compiled.end()) continue;
        try {
            auto port = std::make_unique<RtMidiIn>(system.Api, kMidiClientName);
            port->setErrorCallback(&Quiet);
            port->openVirtualPort(kMidiPortName);
            port->setCallback(&MidiInput::Received, &ports_[0]);
            // Handed over only after the last step, so an exception on the way destroys the
            // half-opened client and leaves port_ as it was.
            port_ = std::move(port);
            api_ = int(system.Api);
            return true;
        } catch (const RtMidiError& error) {
            tried +=
                std::string(tried.empty() ? "" : "; ") + system.Shown + ": " + error.getMessage();
        }
    }
    why = tried.empty() ? "no MIDI system" : tried;
    return false;
}

std::string MidiInput::SystemName() const {
    for (const System& system : kSystems)
        if (int(system.Api) == api_ && port_) return system.Shown;
    return "no MIDI";
}

std::vector<std::string> MidiInput::Sources() {
    std::vector<std::string> names;
    if (!port_) return names;
    try {
        const unsigned count = port_->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            std::string name = port_->getPortName(i);
            // A match at position 0 means the name begins with the client name, which drops the
            // editor's own ports from the list.
            if (name.rfind(kMidiClientName, 0) != 0) names.push_back(name);
        }
    } catch (const RtMidiError&) {
    }
    return names;
}

bool MidiInput::Connect(const std::string& source, std::string& why) {
    // The earlier source is closed before anything is tried, so a failed attempt leaves no source
    // connected.
    connected_.reset();
    connectedName_.clear();
    // An empty name asks only for the disconnection just done and succeeds even when no port is
    // open.
    if (source.empty() || !port_) return source.empty();
    try {
        auto port = std::make_unique<RtMidiIn>(RtMidi::Api(api_), kMidiClientName);
        port->setErrorCallback(&Quiet);
        const unsigned count = port->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            if (port->getPortName(i) != source) continue;
            port->openPort(i, "CORVEDIT from source");
            port->setCallback(&MidiInput::Received, &ports_[1]);
            connected_ = std::move(port);
            connectedName_ = source;
            return true;
        }
        why = "no MIDI source named " + source;
    } catch (const RtMidiError& error) {
        why = error.getMessage();
    }
    return false;
}

}  // namespace corvane::live

// MIDI in for the live synthesiser: a port of the editor's own that keyboards and sequencers
// connect to, and a connection to one of the system's MIDI sources.
//
// Opened through RtMidi on the ALSA sequencer, which every Linux desktop has (JACK's own MIDI is
// bridged into it), or on JACK MIDI where no sequencer is and a JACK server runs; $CORVANE_MIDI
// (alsa or jack) names one to use alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

class RtMidiIn;

namespace corvane::live {

class LiveSynth;

inline constexpr const char* kMidiClientName = "CORVEDIT";
inline constexpr const char* kMidiPortName = "CORVEDIT input";

class MidiInput {
  public:
    MidiInput();
    ~MidiInput();
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;

    // Opens the editor's own port, sending what comes in to synth (which outlives this);
    // false, saying why, when there is no MIDI system.
    bool Open(LiveSynth& synth, std::string& why);
    bool IsOpen() const { return port_ != nullptr; }
    // "ALSA sequencer" or "JACK MIDI".
    std::string SystemName() const;

    // The system's MIDI sources, by name (the editor's own port left out).
    std::vector<std::string> Sources();
    // Listens to the source of that name as well (an empty name: to none); false, saying why.
    bool Connect(const std::string& source, std::string& why);
    std::string Connected() const { return connectedName_; }

  private:
    static void Received(double delta, std::vector<unsigned char>* message, void* port);

    struct Port {
        MidiInput* Owner = nullptr;
        int Index = 0;
    };
    std::unique_ptr<RtMidiIn> port_;
    std::unique_ptr<RtMidiIn> connected_;
    std::string connectedName_;
    LiveSynth* synth_ = nullptr;
    int api_ = 0;
    Port ports_[2];
};

}  // namespace corvane::live

// cvnrender's command line: what it asks for, and the usage text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/model/length.h"

namespace corvane::render {

// Exit statuses of cvnrender's own errors (the engine's status is passed on otherwise), and
// 128 + the signal when SIGTERM or SIGHUP stopped it.
inline constexpr int kExitUsage = 64;        // bad arguments, length or --output-dir
inline constexpr int kExitProject = 65;      // the project cannot be read
inline constexpr int kExitUnavailable = 69;  // the engine cannot be started
inline constexpr int kExitSoftware = 70;     // the render could not be set up
inline constexpr int kExitOutput = 74;       // cvnrender's own output could not be written
inline constexpr int kExitConfig = 78;       // the SampleFileDirectory setting is unusable

enum class Mode { Render, PrintDescription, Validate, Instrument, Help, Version };

struct Options {
    Mode RunMode = Mode::Render;
    std::string Project;
    std::optional<std::string> Length;  // as typed; the length rules read it later
    LengthUnit Unit = LengthUnit::Seconds;
    std::optional<std::string> OutputDirectory;
    std::optional<std::string> Engine;
    bool Tunes = false;      // let the engine play its tunes on the speaker
    std::optional<int> Key;  // render the patch transposed to this key (0 ... 127)
    // A standard MIDI file of notes: the performance is rendered instead of the patch alone.
    std::optional<std::string> Notes;
    // Export an instrument into this folder instead of rendering the sample files.
    std::optional<std::string> Instrument;
    int KeyStep = 4;          // semitones between the instrument's notes
    int LowKey = 24;          // C1
    int HighKey = 96;         // C7
    std::optional<int> Dump;  // the File dump recorded, counted from 1 in the engine's order
    bool Force = false;       // replace an instrument folder that exists
};

// Reads the arguments after the program name. Option values are always the next argument, even
// when they look like an option ("--length -3"). Returns the options, or an error message.
struct ParsedOptions {
    Options Values;
    std::string Error;  // empty when the arguments were good
};
ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace corvane::render

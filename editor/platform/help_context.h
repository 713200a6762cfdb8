// The help topics the windows open, by name. The values are the topics' context numbers in
// the help file, which the file's topic lines and its links use.
#pragma once

namespace corvane {

enum class HelpContext : int {
    Contents = 0,
    Oscillator = 1,
    LowPassFilter = 5,
    EnvelopeGenerator = 7,
    FileDump = 16,
    Generate = 31,
    Validate = 32,
    Connections = 34,
    AboutCorvane = 41,
    Ordering = 49,
    Keyboard = 60,
    Playing = 68,
};

// A module dialog's topic: its type code is its context number.
constexpr HelpContext ModuleHelpContext(int typeCode) {
    return static_cast<HelpContext>(typeCode);
}

}  // namespace corvane

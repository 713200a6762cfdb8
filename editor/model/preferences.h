// The settings a user changes in the Preferences dialog: read together, checked, written back.
#pragma once

#include <string>
#include <vector>

namespace corvane {

// The sample player to use instead of the first of pw-play, paplay and aplay found: a program
// on the search path or a path to one. The environment variable CORVANE_PLAYER wins over it.
inline constexpr const char* kSamplePlayerKey = "SamplePlayer";
inline constexpr const char* kPlayerVariable = "CORVANE_PLAYER";
// The preview's sound output, by the name the system gives it; the system's default when empty
// or when no output of that name is there.
inline constexpr const char* kAudioDeviceKey = "AudioDevice";
// "no": the splash closes by itself after a moment; anything else, or none, waits for Continue.
inline constexpr const char* kSplashWaitsKey = "SplashWaitsForContinue";

struct Preferences {
    std::string SampleFileDirectory;
    std::string InstallationDirectory;
    bool EngineInTerminal = false;  // EngineWindow=terminal
    std::string SamplePlayer;       // "" for the first one found
    std::string AudioDevice;        // "" for the system's default
    bool SplashWaitsForContinue = true;
};

// The settings as they stand.
Preferences ReadPreferences();

// What stands in the way of writing prefs, one sentence per field at fault, naming it; empty
// when they may be written. The sample folder must be a folder that can be written to, or one
// that can be made; the installation folder must be a folder; the player must be a program
// that can be run; no value may hold a line break.
std::vector<std::string> PreferenceProblems(const Preferences& prefs);

// Writes every key of prefs (the splash's as "yes" or "no", EngineWindow as "terminal" or
// "window").
void WritePreferences(const Preferences& prefs);

// Whether the splash waits for Continue at start.
bool SplashWaitsForContinue();

// The player the settings choose: CORVANE_PLAYER when set and not empty, else SamplePlayer; ""
// when neither names one.
std::string ChosenSamplePlayer();

}  // namespace corvane

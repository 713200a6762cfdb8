// The editor's settings: where the settings file lives, its keys, and their defaults.
#pragma once

#include <string>

namespace corvane {

inline constexpr const char* kSettingsFileName = "CORVEDIT.INI";
inline constexpr const char* kSettingsSection = "Corvane";
inline constexpr const char* kSampleFileDirectoryKey = "SampleFileDirectory";
inline constexpr const char* kInstallationDirectoryKey = "InstallationDirectory";
inline constexpr const char* kWindowXPositionKey = "WindowXPosition";
inline constexpr const char* kWindowYPositionKey = "WindowYPosition";
// "terminal": the engine runs through its launcher in a terminal; else in the render window.
inline constexpr const char* kEngineWindowKey = "EngineWindow";
// The main window's size (its client area with menu bar and tool bars, pixels), kept with its
// position.
inline constexpr const char* kWindowWidthKey = "WindowWidth";
inline constexpr const char* kWindowHeightKey = "WindowHeight";

// $XDG_CONFIG_HOME/corvane/CORVEDIT.INI, or ~/.config/corvane/CORVEDIT.INI when that variable
// is unset or empty. Asked afresh on every call.
std::string SettingsFilePath();

// The value of key in section "Corvane" of the settings file, whole however long (a directory
// may take up to the platform's longest path); "" when the file or the key is missing.
std::string GetIni(const std::string& key);

// Writes key=value into section "Corvane", creating the folder, the file, the section or the key
// as needed and leaving every other line alone. A failure is not reported: settings are a
// convenience, and the editor works on without them.
void PutIni(const std::string& key, const std::string& value);

// The current working directory ("/" if it cannot be found).
std::string CurrentDirectory();

// The SampleFileDirectory cvnrender falls back on without a setting: startDirectory + "/samples".
std::string DefaultSampleFileDirectory(const std::string& startDirectory);

// The user's music folder: XDG_MUSIC_DIR from user-dirs.dirs in the configuration folder
// ($XDG_CONFIG_HOME, else ~/.config), with "$HOME" expanded; else ~/Music. A folder that is the
// home folder itself (the desktop's way of saying "none") also gives ~/Music.
std::string UserMusicDirectory();

// The SampleFileDirectory the editor's first start writes: "Corvane" in the music folder. The
// folder is made when a render first needs it, not here.
std::string MusicSampleFileDirectory();

// Writes the defaults of the two directory keys when they are missing or empty: the music
// folder's "Corvane" and installDirectory, the folder that holds the running editor (and the
// engine beside it). Values already there are kept.
void InitSettings(const std::string& installDirectory);

}  // namespace corvane

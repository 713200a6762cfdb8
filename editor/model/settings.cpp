// The editor's settings: where the settings file lives, its keys, and their defaults.
#include "editor/model/settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "editor/model/paths.h"
#include "editor/model/profile_file.h"

namespace corvane {

namespace {

// Works out the configuration and music folders from the environment, and reads and writes the
// settings file below the first of them. Paths are not cached, so GetIni and PutIni follow the
// environment as it is at each call. InitSettings ties the two halves together: it asks GetIni for
// each directory key and has PutIni store a default where the answer is empty. Without a usable
// HOME, "/" serves as the home folder.
std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::string ConfigurationDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return config;
    return JoinPath(HomeDirectory(), ".config");
}

// The value of XDG_MUSIC_DIR in a user-dirs.dirs file: a shell assignment of a quoted path that
// is absolute or starts with "$HOME"; "" when there is none such.
std::string MusicDirectoryFromUserDirs(const std::string& file) {
    std::ifstream in(file);
    std::string line, found;
    // A file that cannot be opened ends the loop at once and leaves found empty, the same result
    // as a file without the assignment.
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 14, "XDG_MUSIC_DIR=") != 0) continue;
        std::string value = line.substr(start + 14);
        if (value.size() >= 2 && value.front() == '"') {
            // The value ends at the next quote, so anything after it, such as a comment, is
            // dropped. A line without a closing quote is skipped and an earlier assignment stands.
            const std::size_t close = value.find('"', 1);
            if (close == std::string::npos) continue;
            value = value.substr(1, close - 1);
        }
        // Only a leading $HOME is replaced: "$HOME/Tunes" keeps "/Tunes" behind the home folder.
        // Relative paths are passed over.
        if (value.rfind("$HOME", 0) == 0)
            value = HomeDirectory() + value.substr(5);
        else if (value.empty() || value.front() != '/')
            continue;
        found = value;  // the last assignment wins, as in the shell
    }
    return found;
}

}  // namespace

std::string SettingsFilePath() {
    return JoinPath(JoinPath(ConfigurationDirectory(), "corvane"), kSettingsFileName);
}

std::string UserMusicDirectory() {
    std::string music =
        MusicDirectoryFromUserDirs(JoinPath(ConfigurationDirectory(), "user-dirs.dirs"));
    while (music.size() > 1 && music.back() == '/') music.pop_back();
    // Both sides are normalised before comparing, so different spellings of the home folder can
    // still match.
    if (music.empty() || NormDir(music) == NormDir(HomeDirectory()))
        return JoinPath(HomeDirectory(), "Music");
    return music;
}

std::string MusicSampleFileDirectory() {
    return JoinPath(UserMusicDirectory(), "Corvane");
}

std::string GetIni(const std::string& key) {
    return ReadProfileString(SettingsFilePath(), kSettingsSection, key);
}

void PutIni(const std::string& key, const std::string& value) {
    const std::string path = SettingsFilePath();
    // A failure to make the folder is dropped here and the write is tried regardless.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    WriteProfileString(path, kSettingsSection, key, value);
}

std::string DefaultSampleFileDirectory(const std::string& startDirectory) {
    return JoinPath(startDirectory, "samples");
}

std::string CurrentDirectory() {
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string(1, '/') : current.string();
}

void InitSettings(const std::string& installDirectory) {
    // A missing key and an empty one both read as "", so either gets the default. The two keys are
    // tested separately, and one already set does not keep the other from being filled.
    if (GetIni(kSampleFileDirectoryKey).empty())
        PutIni(kSampleFileDirectoryKey, MusicSampleFileDirectory());
    if (GetIni(kInstallationDirectoryKey).empty())
        PutIni(kInstallationDirectoryKey, installDirectory);
}

}  // namespace corvane

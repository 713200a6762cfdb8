// The editor's settings: where the settings file lives, its keys, and their defaults.
#include "settings.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "paths.h"
#include "profile_file.h"

namespace corvane {

std::string SettingsFilePath() {
    std::string folder;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) {
        folder = JoinPath(config, "corvane");
    } else {
        const char* home = std::getenv("HOME");
        folder = JoinPath(JoinPath(home && *home ? home : "/", ".config"), "corvane");
    }
    return JoinPath(folder, kSettingsFileName);
}

std::string GetIni(const std::string& key) {
    return ReadProfileString(SettingsFilePath(), kSettingsSection, key);
}

void PutIni(const std::string& key, const std::string& value) {
    const std::string path = SettingsFilePath();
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

void InitSettings(std::string startDirectory) {
    if (startDirectory.empty()) startDirectory = CurrentDirectory();
    if (GetIni(kSampleFileDirectoryKey).empty())
        PutIni(kSampleFileDirectoryKey, DefaultSampleFileDirectory(startDirectory));
    if (GetIni(kInstallationDirectoryKey).empty())
        PutIni(kInstallationDirectoryKey, startDirectory);
}

}  // namespace corvane

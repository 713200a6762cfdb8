// The settings a user changes in the Preferences dialog.
#include "editor/model/preferences.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "editor/model/settings.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Changes only the ASCII letters A to Z, whatever the locale; text is a copy, so the caller's
// string keeps its case.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Strips spaces and tabs only. "  aplay " has its first other character at 2 and its last at 6, so
// 5 characters from 2 are kept.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // A text of nothing but blanks must leave here, since substr throws when it is given npos as
    // its start.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

bool Executable(const std::string& path) {
    // The overload with an error code returns false instead of throwing when the path cannot be
    // examined.
    std::error_code error;
    // The file type is tested too because access with X_OK also succeeds on a folder that may be
    // entered.
    return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// Tries the PATH entries in order. An empty entry means the current folder, which is also what an
// unset or empty PATH comes down to here.
bool OnSearchPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    std::size_t start = 0;
    // The test is <= so that an empty last entry counts: "/bin:" gives "/bin", then start is 5,
    // equal to the size, and "" is tried before start becomes 6.
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        if (Executable((folder.empty() ? std::string(".") : folder) + "/" + program)) return true;
        start = end + 1;
    }
    return false;
}

// Why folder cannot hold the sample files, or "" when it can: an existing folder must be
// writable, a missing one must have a writable folder above it to be made in.
std::string SampleFolderProblem(const std::string& folder) {
    if (folder.empty()) return "is empty";
    if (folder.front() != '/') return "must be a full path, starting with /";
    std::error_code error;
    fs::path at(folder);
    if (fs::exists(at, error)) {
        if (!fs::is_directory(at, error)) return folder + " is not a folder";
        // Making a file in a folder takes search permission as well as write permission.
        if (::access(folder.c_str(), W_OK | X_OK) != 0) return folder + " cannot be written to";
        return "";
    }
    // The nearest folder above that exists is where the missing ones will be made.
    while (at.has_parent_path() && at != at.parent_path()) {
        // For /home/a/x/y with only /home/a there, this passes /home/a/x and judges /home/a. The
        // root is its own parent, which ends the loop.
        at = at.parent_path();
        if (!fs::exists(at, error)) continue;
        if (!fs::is_directory(at, error)) return at.string() + " is not a folder";
        if (::access(at.c_str(), W_OK | X_OK) != 0)
            return folder + " cannot be made: " + at.string() + " cannot be written to";
        return "";
    }
    return folder + " cannot be made";
}

}  // namespace

Preferences ReadPreferences() {
    Preferences prefs;
    prefs.SampleFileDirectory = GetIni(kSampleFileDirectoryKey);
    prefs.InstallationDirectory = GetIni(kInstallationDirectoryKey);
    // Case and surrounding blanks do not matter, so " Terminal " counts; any other value leaves
    // the engine out of a terminal.
    prefs.EngineInTerminal = Lower(Trimmed(GetIni(kEngineWindowKey))) == "terminal";
    prefs.SamplePlayer = Trimmed(GetIni(kSamplePlayerKey));
    prefs.AudioDevice = GetIni(kAudioDeviceKey);
    prefs.SplashWaitsForContinue = SplashWaitsForContinue();
    return prefs;
}

std::vector<std::string> PreferenceProblems(const Preferences& prefs) {
    std::vector<std::string> problems;
    const struct {
        const char* field;
        const std::string& value;
    } texts[] = {{"Sample folder", prefs.SampleFileDirectory},
                 {"Installation folder", prefs.InstallationDirectory},
                 {"Player", prefs.SamplePlayer},
                 {"Audio device", prefs.AudioDevice}};
    for (const auto& text : texts)
        if (HasLineBreak(text.value))
            problems.push_back(std::string(text.field) + ": may not hold a line break.");
    // Stops before the checks below, which quote values in their messages, so no line break gets
    // into one.
    if (!problems.empty()) return problems;

    if (const std::string why = SampleFolderProblem(prefs.SampleFileDirectory); !why.empty())
        problems.push_back("Sample folder: " + why + ".");
    std::error_code error;
    if (prefs.InstallationDirectory.empty() || prefs.InstallationDirectory.front() != '/')
        problems.push_back("Installation folder: must be a full path, starting with /.");
    else if (!fs::is_directory(prefs.InstallationDirectory, error))
        problems.push_back("Installation folder: " + prefs.InstallationDirectory +
                           " is not a folder.");
    const std::string player = prefs.SamplePlayer;
    if (!player.empty()) {
        // A name with a slash is tested as a path, relative to the current folder unless it starts
        // with /; a bare name is looked up on PATH.
        const bool found =
            player.find('/') != std::string::npos ? Executable(player) : OnSearchPath(player);
        if (!found)
            problems.push_back("Player: " + player +
                               (player.find('/') != std::string::npos
                                    ? " is not a program that can be run."
                                    : " is not a program on the search path."));
    }
    return problems;
}

// Checks nothing itself, so prefs should have come through PreferenceProblems with no problems
// first.
void WritePreferences(const Preferences& prefs) {
    PutIni(kSampleFileDirectoryKey, prefs.SampleFileDirectory);
    PutIni(kInstallationDirectoryKey, prefs.InstallationDirectory);
    PutIni(kEngineWindowKey, prefs.EngineInTerminal ? "terminal" : "window");
    PutIni(kSamplePlayerKey, Trimmed(prefs.SamplePlayer));
    PutIni(kAudioDeviceKey, prefs.AudioDevice);
    PutIni(kSplashWaitsKey, prefs.SplashWaitsForContinue ? "yes" : "no");
}

bool SplashWaitsForContinue() {
    const std::string value = Lower(Trimmed(GetIni(kSplashWaitsKey)));
    // Only these four words turn waiting off, so an empty or unknown value waits. WritePreferences
    // stores just "yes" or "no"; the other spellings serve values put there by other means.
    return !(value == "no" || value == "0" || value == "false" || value == "off");
}

// The environment is looked up on every call and its value returned untrimmed; neither source is
// tested here for being a program that can run.
std::string ChosenSamplePlayer() {
    const char* chosen = std::getenv(kPlayerVariable);
    if (chosen && *chosen) return chosen;
    return Trimmed(GetIni(kSamplePlayerKey));
}

}  // namespace corvane

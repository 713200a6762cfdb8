// Where a render's File dumps write: --output-dir, or the SampleFileDirectory setting or its
// default, checked against what a description line can carry.
#include "editor/cvnrender/sample_directory.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "editor/cvnrender/options.h"
#include "editor/model/sample_file_path.h"
#include "editor/model/settings.h"

namespace corvane::render {
namespace {

namespace fs = std::filesystem;

// Picks the one directory the File dumps write into and tests its text with UncarriedCharacter
// before returning it. ChooseSampleDirectory tries --output-dir, then the setting, then the
// default, and the first that is present decides: a bad one is refused, not passed over for the
// next. Refuse builds that answer with Directory left empty, and its status tells a bad argument
// (kExitUsage) from a bad setting or default (kExitConfig) and a lost current directory
// (kExitSoftware).
SampleDirectoryChoice Refuse(int status, std::string error) {
    SampleDirectoryChoice choice;
    choice.FailureStatus = status;
    choice.Error = std::move(error);
    return choice;
}

}  // namespace

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    // Unsigned matters: with a signed char, bytes from 0x80 up would be negative and count as
    // control bytes, so UTF-8 names would come out as codes.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            quoted += code;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

SampleDirectoryChoice ChooseSampleDirectory(const std::optional<std::string>& outputDirectory) {
    std::error_code error;
    if (outputDirectory) {
        std::string dir = *outputDirectory;
        if (fs::path(dir).is_relative()) {
            fs::path current = fs::current_path(error);
            if (error)
                return Refuse(kExitSoftware,
                              "the relative --output-dir " + Quoted(dir) +
                                  " is taken from the current directory, which cannot be found: " +
                                  error.message() + "; give an absolute directory");
            // Only the text is tidied, without looking at the disk: ../out taken from /home/work
            // becomes /home/out.
            dir = (current / dir).lexically_normal().string();
        }
        // Checked after joining, because the current directory's own path can bring in a character
        // that is refused.
        std::string why = UncarriedCharacter(dir);
        if (!why.empty()) {
            std::string shown = Quoted(*outputDirectory);
            if (dir != *outputDirectory) shown += " (" + Quoted(dir) + ")";
            return Refuse(kExitUsage, "--output-dir " + shown + " holds " + why +
                                          "; choose a directory without it");
        }
        return {dir, 0, ""};
    }

    std::string setting = GetIni(kSampleFileDirectoryKey);
    // An empty setting counts as none at all.
    if (!setting.empty()) {
        std::string why = UncarriedCharacter(setting);
        if (!why.empty())
            return Refuse(kExitConfig, std::string("the ") + kSampleFileDirectoryKey + " setting " +
                                           Quoted(setting) + " in " + SettingsFilePath() +
                                           " holds " + why + "; change it, or give --output-dir");
        return {setting, 0, ""};
    }
    // Asked for only once there is no setting, so a setting still works where the current
    // directory is gone.
    fs::path current = fs::current_path(error);
    if (error)
        return Refuse(kExitSoftware,
                      std::string("there is no ") + kSampleFileDirectoryKey +
                          " setting, and its default is taken from the current directory, which "
                          "cannot be found: " +
                          error.message() + "; give --output-dir");
    std::string dir = DefaultSampleFileDirectory(current.string());
    std::string why = UncarriedCharacter(dir);
    if (!why.empty())
        return Refuse(kExitConfig, std::string("there is no ") + kSampleFileDirectoryKey +
                                       " setting, and its default " + Quoted(dir) +
                                       ", taken from the current directory, holds " + why +
                                       "; set it, or give --output-dir");
    return {dir, 0, ""};
}

}  // namespace corvane::render

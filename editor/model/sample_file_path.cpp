// Where a File dump's sample file is.
#include "editor/model/sample_file_path.h"

#include <cstdio>

#include "editor/model/catalogue.h"
#include "editor/model/settings.h"

namespace corvane {

// Builds a sample file's path by normalising the folder and joining the name to it; playback takes
// the folder from the settings, through SampleFilePathInSettings, and other callers pass their
// own.
std::string SampleFilePath(const std::string& sampleFileName,
                           const std::string& sampleFileDirectory, PathStyle style) {
    return JoinPath(NormDir(sampleFileDirectory, style), sampleFileName, style);
}

std::string UncarriedCharacter(std::string_view dir) {
    // Bytes are taken as unsigned, so those of a UTF-8 folder name, 0x80 and up, do not count as
    // below 0x20.
    for (unsigned char c : dir) {
        if (c == '\\') return "a backslash, which the engine reads as a slash";
        if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", c);
            return std::string("a control character (byte ") + code +
                   "), which a line of the engine's description cannot carry";
        }
    }
    return "";
}

std::string SampleFilePathInSettings(const std::string& sampleFileName) {
    return SampleFilePath(sampleFileName, GetIni(kSampleFileDirectoryKey));
}

bool CanPlaySample(const CellRecord& cell) {
    // The settings and the file system are consulted only once the type and the name have passed.
    return cell.TypeCode == kFileDump && !cell.SampleFileName.empty() &&
           FileExists(SampleFilePathInSettings(cell.SampleFileName));
}

}  // namespace corvane

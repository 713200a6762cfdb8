// Where a File dump's sample file is.
#include "sample_file_path.h"

#include "catalogue.h"
#include "settings.h"

namespace corvane {

std::string SampleFilePath(const std::string& sampleFileName,
                           const std::string& sampleFileDirectory, PathStyle style) {
    return JoinPath(NormDir(sampleFileDirectory, style), sampleFileName, style);
}

std::string SampleFilePathInSettings(const std::string& sampleFileName) {
    return SampleFilePath(sampleFileName, GetIni(kSampleFileDirectoryKey));
}

bool CanPlaySample(const CellRecord& cell) {
    return cell.TypeCode == kFileDump && !cell.SampleFileName.empty() &&
           FileExists(SampleFilePathInSettings(cell.SampleFileName));
}

}  // namespace corvane

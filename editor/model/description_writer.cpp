// The description writer: turns the patch into the text file that the engine renders.
#include "editor/model/description_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "editor/model/number_text.h"
#include "editor/model/render_problems.h"
#include "editor/model/sample_file_name.h"

namespace corvane {

void AppendLine(std::string& text, const std::string& line) {
    if (line.empty()) return;
    if (!text.empty()) text += "\r\n";
    text += line;
}

std::string ModuleLine(std::int16_t typeCode,
                       const std::array<std::int16_t, kParamCount + 1>& params,
                       const std::string& sampleFileName, const std::string& sampleFileDirectory,
                       PathStyle style) {
    // Every number goes through IntText, so the doubled blanks next to the separating blanks
    // are part of the line; the engine skips white space.
    std::string line = IntText(typeCode) + " ";
    switch (typeCode) {
        case kOscillator:
            line += IntText(params[kOscWaveform]) + " " + IntText(params[kOscBipolar]);
            break;
        case kEnvelopeGenerator:
            line += IntText(params[kEnvStepCount]) + " " + IntText(params[kEnvStartLevel]) + " ";
            // All eight steps, whatever the step count: the engine always reads eight pairs.
            for (int j = 1; j <= kEnvMaxSteps; ++j)
                line += IntText(params[kEnvStartLevel + j]) + " " +
                        IntText(params[kEnvFirstTime + j - 1]) + " ";
            break;
        case kFileDump:
            // The path runs to the end of the line: nothing may follow it.
            line += IntText(params[kFileDumpFormat]) + " " +
                    SampleFilePath(sampleFileName, sampleFileDirectory, style);
            break;
        default:
            break;
    }
    return line;
}

std::string ConnectionLine(const Patch& cells, int k) {
    std::string line;
    const CellRecord& cell = cells[k];
    for (int i = 1; i <= kMaxInputs; ++i) {
        const SourceRef source = cell.InputSource[i];
        if (source.Cell == kNoSource) {
            line += "1 " + IntText(cell.InputLevel[i]) + " ";
        } else {
            // The editor counts outputs from 1 (main) and the engine from 0.
            line += "0 " + IntText(cells[source.Cell].DescriptionIndex) + " " +
                    IntText(source.Output - 1) + " ";
        }
    }
    return line;
}

namespace {

// Column by column from the left, and within a column the top row first.
template <typename Visit>
void ForEachInDescriptionOrder(const Patch& cells, Visit visit) {
    for (int column = 0; column < kGridColumns; ++column)
        for (int row = 0; row < kCellCount / kGridColumns; ++row) {
            int k = row * kGridColumns + column;
            if (cells[k].IsOccupied()) visit(k);
        }
}

// The problems of the patch, then the sample file directory's: a control character in it would
// break the File dump's line as surely as one in the name.
std::vector<std::string> RefusalsOf(const Patch& cells, const std::string& sampleFileDirectory) {
    std::vector<std::string> refusals = RenderProblems(cells);
    bool hasFileDump = false;
    for (const CellRecord& cell : cells) hasFileDump = hasFileDump || cell.TypeCode == kFileDump;
    if (!hasFileDump) return refusals;
    for (char c : sampleFileDirectory) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            refusals.push_back("the sample file directory " +
                               QuotedForMessage(sampleFileDirectory) +
                               " holds a control character");
            break;
        }
    }
    return refusals;
}

}  // namespace

Description BuildDescription(Patch& cells, std::int32_t sampleCount,
                             const std::string& sampleFileDirectory, PathStyle style) {
    Description description;
    description.SampleCount = sampleCount;
    description.Refusals = RefusalsOf(cells, sampleFileDirectory);
    if (description.Refused()) return description;
    // Numbering first, so a connection may name any module, later ones and itself included.
    ForEachInDescriptionOrder(
        cells, [&](int k) { cells[k].DescriptionIndex = description.ModuleCount++; });
    ForEachInDescriptionOrder(cells, [&](int k) {
        const CellRecord& cell = cells[k];
        AppendLine(description.ModuleText,
                   ModuleLine(cell.TypeCode, cell.Params, cell.SampleFileName, sampleFileDirectory,
                              style));
        AppendLine(description.ConnectionText, ConnectionLine(cells, k));
    });
    return description;
}

std::string RefusalText(const Description& description, const std::string& separator) {
    std::string text;
    for (const std::string& refusal : description.Refusals)
        text += (text.empty() ? "" : separator) + refusal;
    return text;
}

std::string DescriptionText(const Description& description) {
    return std::to_string(description.SampleCount) + "\r\n" +
           std::to_string(description.ModuleCount) + "\r\n" + description.ModuleText + "\r\n" +
           description.ConnectionText + "\r\n";
}

bool WriteDescription(const Description& description, const std::string& fileName,
                      std::string* why) {
    if (description.Refused()) {
        if (why) *why = RefusalText(description);
        return false;
    }
    const std::string text = DescriptionText(description);
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    int savedErrno = errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    // What was written stays: the engine is not started after a failure, and the next
    // generation writes the file afresh.
    if (!ok && why) *why = std::strerror(savedErrno);
    return ok;
}

std::vector<std::string> OverlongSamplePaths(const Patch& cells,
                                             const std::string& sampleFileDirectory,
                                             PathStyle style) {
    std::vector<std::string> paths;
    for (const CellRecord& cell : cells) {
        if (cell.TypeCode != kFileDump) continue;
        std::string path = SampleFilePath(cell.SampleFileName, sampleFileDirectory, style);
        if (path.size() > kMaxSamplePathLength) paths.push_back(path);
    }
    return paths;
}

}  // namespace corvane

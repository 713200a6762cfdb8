// The description writer: turns the patch into the text file that the engine renders.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/model/patch.h"
#include "editor/model/paths.h"
#include "editor/model/sample_file_path.h"

namespace corvane {

// The name the engine opens in its current directory, and the argument the editor starts it
// with: the description's name as the older editors passed it. The engine takes any argument
// but --help and --version as no option at all, and reads kDescriptionFileName.
inline constexpr const char* kDescriptionFileName = "~cvn0001.tmp";
inline constexpr const char* kDescriptionArgument = "~CVN0001.TMP";
// The engine reads sample file paths up to the platform's longest path.
inline constexpr std::size_t kMaxSamplePathLength = PATH_MAX - 1;

// One run's description: the module and connection entries, one line per module each, joined
// with CR LF and without a line end after the last one.
struct Description {
    std::int32_t SampleCount = 0;
    std::int16_t ModuleCount = 0;
    std::string ModuleText;
    std::string ConnectionText;
    // Why the patch cannot be rendered, one sentence per problem naming its module or modules;
    // empty when it can. A refused description holds no entries, and WriteDescription writes
    // nothing for it.
    std::vector<std::string> Refusals;

    bool Refused() const { return !Refusals.empty(); }
};

// The refusals of a description joined by separator, for a message.
std::string RefusalText(const Description& description, const std::string& separator = "; ");

// Appends line to text, with a CR LF before it when text is not empty; an empty line adds
// nothing.
void AppendLine(std::string& text, const std::string& line);

// The module entry of one cell: the type code and its parameters in engine order.
std::string ModuleLine(std::int16_t typeCode,
                       const std::array<std::int16_t, kParamCount + 1>& params,
                       const std::string& sampleFileName, const std::string& sampleFileDirectory,
                       PathStyle style = PathStyle::Native);

// The connection entry of cell k: five input specifiers, "1 level" for a constant or
// "0 module output" for a connection. Needs the DescriptionIndex of every source cell.
std::string ConnectionLine(const Patch& cells, int k);

// Numbers the occupied cells column by column (top cell first within a column), storing each
// one's DescriptionIndex, then builds the module and connection entries in that order. A patch
// with RenderProblems, or a sample file directory holding a control character, is refused
// instead: Refusals say why, and nothing is numbered or built.
Description BuildDescription(Patch& cells, std::int32_t sampleCount,
                             const std::string& sampleFileDirectory,
                             PathStyle style = PathStyle::Native);

// The file's bytes: sample count, module count, module entries, connection entries, each
// followed by CR LF.
std::string DescriptionText(const Description& description);

// Writes the description to fileName, relative to the current directory. Returns false (and
// says why) when the description was refused, without touching the file, or when the file
// cannot be written; a partly written file stays as it is.
bool WriteDescription(const Description& description, const std::string& fileName,
                      std::string* why = nullptr);

// The File dump paths of the patch that the engine could not read whole (longer than
// kMaxSamplePathLength), in cell order.
std::vector<std::string> OverlongSamplePaths(const Patch& cells,
                                             const std::string& sampleFileDirectory,
                                             PathStyle style = PathStyle::Native);

}  // namespace corvane

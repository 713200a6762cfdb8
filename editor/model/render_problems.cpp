// What in a patch the engine would refuse to render, or would render wrongly.
#include "editor/model/render_problems.h"

#include "editor/model/number_text.h"
#include "editor/model/sample_file_name.h"

namespace corvane {
namespace {

constexpr int kFullScale = 12000;
constexpr int kWaveformCount = 4;  // sawtooth, sine, triangle, variable pulse

std::string Num(int value) {
    return std::to_string(value);
}

void EnvelopeProblems(const Patch& cells, int k, std::vector<std::string>& problems) {
    const CellRecord& cell = cells[k];
    const int steps = cell.Params[kEnvStepCount];
    if (steps > kEnvMaxSteps) {
        problems.push_back(ModuleName(cells, k) + " has an envelope of " + Num(steps) +
                           " steps, more than " + Num(kEnvMaxSteps));
        return;
    }
    if (steps < 0) {
        problems.push_back(ModuleName(cells, k) + " has an envelope of " + Num(steps) +
                           " steps, fewer than 0");
        return;
    }
    // Steps past the count are written but never run, so the engine lets them be.
    for (int j = 1; j <= steps; ++j) {
        const int ms = cell.Params[kEnvFirstTime + j - 1];
        if (ms < 1)
            problems.push_back(ModuleName(cells, k) + " has envelope step " + Num(j) + " lasting " +
                               Num(ms) + " ms, less than 1 ms");
    }
}

void InputProblems(const Patch& cells, int k, std::vector<std::string>& problems) {
    const CellRecord& cell = cells[k];
    // All five slots go into the description, those a type does not use as well.
    for (int i = 1; i <= kMaxInputs; ++i) {
        const SourceRef source = cell.InputSource[i];
        const std::string input = ModuleName(cells, k) + " has input " + Num(i);
        if (source.Cell == kNoSource) {
            const int level = cell.InputLevel[i];
            if (level < -kFullScale || level > kFullScale)
                problems.push_back(input + " at the constant level " + Num(level) +
                                   ", outside -12000 to 12000");
        } else if (source.Cell < 0 || source.Cell >= kCellCount) {
            problems.push_back(input + " connected to cell " + Num(source.Cell) +
                               ", outside the grid");
        } else if (!cells[source.Cell].IsOccupied()) {
            problems.push_back(input + " connected to an empty cell, " +
                               ModuleName(cells, source.Cell));
        } else if (source.Output < 1 || source.Output > kMaxOutputs) {
            problems.push_back(input + " connected to output " + Num(source.Output) + " of " +
                               ModuleName(cells, source.Cell) + ", which has outputs 1 and 2");
        }
    }
}

void SameFileProblems(const Patch& cells, std::vector<std::string>& problems) {
    for (int b = 0; b < kCellCount; ++b) {
        const CellRecord& later = cells[b];
        if (later.TypeCode != kFileDump || !SampleFileNameProblem(later.SampleFileName).empty())
            continue;
        // One sentence per later File dump, naming the first one that writes the file.
        for (int a = 0; a < b; ++a) {
            if (cells[a].TypeCode != kFileDump || cells[a].SampleFileName != later.SampleFileName)
                continue;
            problems.push_back(ModuleName(cells, a) + " and " + ModuleName(cells, b) +
                               " write the same sample file " +
                               QuotedForMessage(later.SampleFileName));
            break;
        }
    }
}

}  // namespace

std::string ModuleName(const Patch& cells, int k) {
    std::string name =
        "Module [" + IntText(k / kGridColumns + 1) + "," + IntText(k % kGridColumns + 1) + "]";
    // A label from a project file reaches the terminal and the report's lines: shown escaped,
    // it can neither send the terminal a command nor forge a line of its own.
    if (!cells[k].Identifier.empty()) name += " (" + EscapedForMessage(cells[k].Identifier) + ")";
    return name;
}

std::vector<std::string> RenderProblems(const Patch& cells) {
    std::vector<std::string> problems;
    for (int k = 0; k < kCellCount; ++k) {
        const CellRecord& cell = cells[k];
        if (!cell.IsOccupied()) continue;
        switch (cell.TypeCode) {
            case kOscillator: {
                const int waveform = cell.Params[kOscWaveform];
                if (waveform < 0 || waveform >= kWaveformCount)
                    problems.push_back(ModuleName(cells, k) + " has the unknown waveform code " +
                                       Num(waveform));
                break;
            }
            case kLowPassFilter:
                break;
            case kEnvelopeGenerator:
                EnvelopeProblems(cells, k, problems);
                break;
            case kFileDump: {
                const std::string problem = SampleFileNameProblem(cell.SampleFileName);
                if (!problem.empty())
                    problems.push_back(ModuleName(cells, k) + " has the sample file name " +
                                       QuotedForMessage(cell.SampleFileName) + ", which " +
                                       problem);
                break;
            }
            default:
                problems.push_back(ModuleName(cells, k) + " has the unknown module type " +
                                   Num(cell.TypeCode));
                continue;  // nothing else of an unknown type means anything
        }
        InputProblems(cells, k, problems);
    }
    SameFileProblems(cells, problems);
    return problems;
}

}  // namespace corvane

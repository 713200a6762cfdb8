// cvnrender: renders a saved project with the engine, or prints its description or its check.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "editor/cvnrender/engine_process.h"
#include "editor/cvnrender/instrument.h"
#include "editor/cvnrender/options.h"
#include "editor/cvnrender/sample_directory.h"
#include "editor/cvnrender/standard_output.h"
#include "editor/cvnrender/termination.h"
#include "editor/live/performance.h"
#include "editor/model/description_writer.h"
#include "editor/model/key_file.h"
#include "editor/model/key_rule.h"
#include "editor/model/length.h"
#include "editor/model/midi_file.h"
#include "editor/model/project_file.h"
#include "editor/model/render_folder.h"
#include "editor/model/render_preparation.h"
#include "editor/model/sample_file_path.h"
#include "editor/model/sample_file_problems.h"
#include "editor/model/units.h"
#include "editor/model/validation.h"
#include "engine/file_dump.h"
#include "platform/standard_streams.h"

namespace corvane::render {
namespace {

namespace fs = std::filesystem;

int Fail(int status, const std::string& message) {
    std::cerr << "cvnrender: " << message << "\n";
    return status;
}

// Two bytes a sample plus the rest of the header, within the RIFF size that readers take as a
// signed 32-bit number.
constexpr std::int32_t kMaxWavSampleCount = 1073741805;

// The editor's words for a bad number first, then what a length may be: the shell gives no
// dialog to try again in.
std::string LengthRefusedText() {
    return std::string(kInvalidNumberMessage) +
           ": --length takes a positive number of seconds, or of samples with --unit samples, "
           "up to " +
           std::to_string(kMaxSampleCount) +
           " samples (48695.77 seconds); a WAV file holds at most " +
           std::to_string(kMaxWavSampleCount) + " samples (24347.88 seconds)";
}

int Print(const std::string& text, int status) {
    return PrintOut(text) ? status : kExitOutput;
}

// The engine beside this program, found through the executable's own path.
std::string DefaultEngine() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return "cvnvse";
    return (self.parent_path() / "cvnvse").string();
}

// The engine as an absolute path: it is started from inside the temporary folder, where a path
// relative to the caller's directory would name nothing.
std::string AbsoluteEngine(const std::string& engine, std::string* why) {
    if (engine.empty()) {
        *why = "cannot run the engine \"\": " + std::string(std::strerror(ENOENT));
        return "";
    }
    std::error_code error;
    fs::path absolute = fs::absolute(engine, error);
    if (error) {
        *why = "cannot find the relative engine path " + engine +
               " from the current directory: " + error.message();
        return "";
    }
    return absolute.string();
}

// Makes the temporary folder, writes the description there and runs the engine in it; the
// folder is removed whatever happens, also when SIGINT, SIGTERM or SIGHUP stops the run. A
// folder that a killed cvnrender left behind (its lock free) is removed first.
int RenderInTemporaryFolder(const Description& description, const std::string& engine, bool tunes) {
    CatchTermination();
    const char* tmp = std::getenv("TMPDIR");
    const std::vector<std::string> parents{tmp && *tmp ? tmp : "/tmp"};
    RemoveStaleRenderFolders("cvnrender", parents);
    RenderFolder folder("cvnrender", parents);
    int status;
    std::string why;
    if (!folder.Made()) {
        status = Fail(kExitSoftware, "cannot make a temporary folder: " +
                                         std::string(std::strerror(folder.Error())));
    } else if (!WriteDescription(description,
                                 (fs::path(folder.Path()) / kDescriptionFileName).string(), &why)) {
        status = Fail(kExitSoftware, "cannot write the description: " + why);
    } else {
        EngineRun run = RunEngine(engine, folder.Path(), tunes);
        status = run.Started || CaughtTermination() != 0 ? run.Status
                                                         : Fail(kExitUnavailable, run.Failure);
    }
    folder.Remove();
    if (int signal = CaughtTermination()) {
        std::cerr << "cvnrender: stopped by signal " << signal << " (" << strsignal(signal)
                  << "); the sample files may be incomplete\n";
        return 128 + signal;
    }
    return status;
}

// Writes samples as a File dump of that format would: a WAV file, or raw 16-bit little-endian.
bool WriteSampleFile(const std::string& path, bool wav, const std::vector<std::int16_t>& samples,
                     std::string& why) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out && wav) {
        unsigned char header[WavHeaderSize];
        MakeWavHeader(std::int32_t(samples.size()), header);
        out.write(reinterpret_cast<const char*>(header), WavHeaderSize);
    }
    std::vector<char> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        bytes[2 * i] = char(std::uint16_t(samples[i]) & 0xFF);
        bytes[2 * i + 1] = char(std::uint16_t(samples[i]) >> 8);
    }
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (out) return true;
    why = "cannot write sample file " + path + ": " + std::strerror(errno);
    return false;
}

// --notes: the performance of a MIDI file, rendered in this process by the engine's memory
// render and the live mixing rule, into each File dump's sample file.
int RenderNotes(const Options& options, Patch& cells) {
    const MidiFileResult notes = ReadMidiFile(*options.Notes);
    if (!notes.Ok) return Fail(kExitProject, notes.Error);
    const SampleDirectoryChoice choice = ChooseSampleDirectory(options.OutputDirectory);
    if (!choice.Error.empty()) return Fail(choice.FailureStatus, choice.Error);
    RenderPreparation preparation = PrepareRender(cells, 1, choice.Directory);
    if (preparation.Text.Refused())
        return Fail(kExitProject,
                    options.Project + " cannot be rendered: " + RefusalText(preparation.Text));
    const live::PerformanceResult played = live::RenderPerformance(cells, notes.Performance);
    if (!played.Ok)
        return Fail(kExitProject,
                    options.Project + " cannot play " + *options.Notes + ": " + played.Problem);
    if (!played.Dumps.empty() && played.Dumps[0].size() > std::size_t(kMaxWavSampleCount))
        return Fail(kExitProject, *options.Notes + " lasts longer than a WAV file can hold");
    MakeSampleDirectory(preparation);
    std::string report =
        "Performance: " + std::to_string(notes.Performance.Events.size()) + " events, " +
        std::to_string(played.Dumps.empty() ? 0 : played.Dumps[0].size()) + " samples\n";
    for (std::size_t dump = 0; dump < played.Dumps.size(); ++dump) {
        const CellRecord& cell = cells[played.DumpCells[dump]];
        const std::string path = SampleFilePath(cell.SampleFileName, preparation.SampleDirectory);
        std::string why;
        if (!WriteSampleFile(path, cell.Params[kFileDumpFormat] == 0, played.Dumps[dump], why))
            return Fail(4, why);
        report += "Sample file: " + path + "\n";
    }
    return Print(report, 0);
}

int Run(const Options& options) {
    Patch cells = EmptyPatch();
    std::string why;
    switch (ReadProjectFile(options.Project, cells, &why)) {
        case FileResult::Done:
            break;
        case FileResult::NotProjectFile:
            return Fail(kExitProject, options.Project + " is not a Corvane project file");
        default:
            return Fail(kExitProject, "Error opening " + options.Project + ": " + why);
    }
    const std::string keyProblem = ReadKeyFile(options.Project, cells);
    if (!keyProblem.empty()) std::cerr << "cvnrender: warning: " << keyProblem << "\n";
    if (options.RunMode == Mode::Instrument) return ExportInstrument(options, cells);

    if (options.Notes) return RenderNotes(options, cells);

    if (options.Key) {
        TransposedPatch played = TransposePatch(cells, *options.Key);
        for (int cell : played.Unable)
            std::cerr << "cvnrender: warning: " << UnableText(cells, cell) << "\n";
        if (!played.Ok()) {
            std::string problems;
            for (const KeyProblem& problem : played.OutOfRange)
                problems += "\n  " + KeyProblemText(cells, problem, *options.Key);
            return Fail(kExitUsage, options.Project + " cannot be played at key " +
                                        std::to_string(*options.Key) + ":" + problems);
        }
        cells = played.Cells;
    }

    if (options.RunMode == Mode::Validate) {
        std::vector<std::string> warnings = ValidationWarnings(cells);
        std::string report;
        for (const std::string& line : warnings) report += line + "\n";
        if (warnings.empty()) report = std::string(kNoProblemsText) + "\n";
        return Print(report, warnings.empty() ? 0 : 1);
    }

    std::optional<std::int32_t> count;
    if (options.Length) {
        count = ParseSampleLength(*options.Length, options.Unit);
    } else {
        std::string suggested = DefaultSampleLengthText(cells);
        if (suggested.empty())
            return Fail(kExitUsage,
                        "no --length given, and the project has no envelope to suggest one");
        count = ParseSampleLength(suggested, LengthUnit::Seconds);
    }
    // A length that rounds to no sample at all would leave an empty file for a render.
    if (!count || *count <= 0) return Fail(kExitUsage, LengthRefusedText());

    const SampleDirectoryChoice choice = ChooseSampleDirectory(options.OutputDirectory);
    if (!choice.Error.empty()) return Fail(choice.FailureStatus, choice.Error);
    RenderPreparation preparation = PrepareRender(cells, *count, choice.Directory);
    const Description& description = preparation.Text;
    if (description.Refused())
        return Fail(kExitProject,
                    options.Project + " cannot be rendered: " + RefusalText(description));
    // Printed or rendered, a description is one the engine would take as written.
    if (!preparation.OverlongPaths.empty())
        return Fail(kExitUsage, "the engine reads sample file paths of at most " +
                                    std::to_string(kMaxSamplePathLength) +
                                    " characters; choose a shorter --output-dir for " +
                                    preparation.OverlongPaths.front());
    if (options.RunMode == Mode::PrintDescription) return Print(DescriptionText(description), 0);

    const std::string engine =
        AbsoluteEngine(options.Engine ? *options.Engine : DefaultEngine(), &why);
    if (engine.empty()) return Fail(kExitUnavailable, why);
    if (access(engine.c_str(), X_OK) != 0)
        return Fail(kExitUnavailable,
                    "cannot run the engine " + engine + ": " + std::strerror(errno));

    MakeSampleDirectory(preparation);
    // Less the file system's coarser clock: what the engine writes from now on is this run's.
    const fs::file_time_type started =
        fs::file_time_type::clock::now() - std::chrono::milliseconds(100);
    const int status = RenderInTemporaryFolder(description, engine, options.Tunes);
    const std::vector<std::string> samplePaths =
        SamplePathsInEngineOrder(cells, preparation.SampleDirectory);
    if (status == 128 + SIGINT || status == 128 + SIGTERM || status == 128 + SIGHUP) {
        // Stopped, the engine wrote out what it had rendered (its last line has a line end):
        // the partial files are named as finished ones are. Stopped before its first sample,
        // it left the files of an earlier run, which are not named.
        std::string report;
        for (const std::string& path : samplePaths) {
            std::error_code error;
            const fs::file_time_type written = fs::last_write_time(path, error);
            if (!error && written >= started) report += "Sample file: " + path + "\n";
        }
        return Print(report, status);
    }
    if (status != 0) {
        std::string problem = SampleFileProblemLine(status, samplePaths);
        if (problem.empty()) return status;
        // The engine's last console line has no line end: the reason starts a line of its own.
        Print("\n", 0);
        return Fail(status, problem);
    }
    // The engine's last console line has no line end.
    std::string report = "\n";
    for (const std::string& path : samplePaths) report += "Sample file: " + path + "\n";
    return Print(report, 0);
}

}  // namespace
}  // namespace corvane::render

int main(int argc, char** argv) {
    using namespace corvane::render;
    // Before anything is opened: a closed descriptor must not become a project or description.
    if (!corvane::platform::EnsureStandardDescriptors()) return kExitSoftware;
    // Past the file size limit a write then fails, and the engine (which inherits the ignored
    // signal over exec) says so and ends with its status for a sample not written.
    signal(SIGXFSZ, SIG_IGN);
    // A reader that went away is a failed write (EPIPE), reported as any other, not a death.
    IgnoreBrokenPipe();

    ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.Error.empty()) {
        std::cerr << "cvnrender: " << parsed.Error << "\n"
                  << "Try 'cvnrender --help'.\n";
        return kExitUsage;
    }
    switch (parsed.Values.RunMode) {
        case Mode::Help:
            return Print(UsageText(), 0);
        case Mode::Version:
            return Print(std::string("cvnrender ") + CORVANE_VERSION + "\n", 0);
        default:
            return Run(parsed.Values);
    }
}

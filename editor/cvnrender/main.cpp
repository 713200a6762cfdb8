// cvnrender: renders a saved project with the engine, or prints its description or its check.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "description_writer.h"
#include "length.h"
#include "options.h"
#include "paths.h"
#include "project_file.h"
#include "settings.h"
#include "units.h"
#include "validation.h"

namespace corvane::render {
namespace {

namespace fs = std::filesystem;

int Fail(int status, const std::string& message) {
    std::cerr << "cvnrender: " << message << "\n";
    return status;
}

// The engine beside this program, found through the executable's own path.
std::string DefaultEngine() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return "cvnvse";
    return (self.parent_path() / "cvnvse").string();
}

// The sample file directory as the SampleFileDirectory setting would give it: an absolute
// --output-dir is taken exactly as that setting's text would be. A relative one means the
// caller's current directory, as on any command line.
std::string SampleDirectory(const Options& options) {
    if (options.OutputDirectory) {
        fs::path dir(*options.OutputDirectory);
        if (dir.is_relative())
            return (fs::path(CurrentDirectory()) / dir).lexically_normal().string();
        return *options.OutputDirectory;
    }
    std::string setting = GetIni(kSampleFileDirectoryKey);
    // Without a setting, the default a first start of the editor here would write.
    return setting.empty() ? DefaultSampleFileDirectory(CurrentDirectory()) : setting;
}

// Runs the engine in folder with standard input at end of input, never through a shell;
// returns its exit status (128 + signal when a signal ended it), or -1 when it did not start.
int RunEngine(const std::string& engine, const std::string& folder) {
    std::cout.flush();
    std::fflush(nullptr);
    // As system() does: an interrupt typed at the terminal reaches the engine, and this program
    // waits for it to end so that it can clear up.
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);

    pid_t child = fork();
    if (child == 0) {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGQUIT, &oldQuit, nullptr);
        int input = open("/dev/null", O_RDONLY);
        if (input < 0 || dup2(input, STDIN_FILENO) < 0 || chdir(folder.c_str()) != 0) _exit(127);
        if (input != STDIN_FILENO) close(input);
        std::string description = kDescriptionFileName;
        char* argv[] = {const_cast<char*>(engine.c_str()), description.data(), nullptr};
        execv(engine.c_str(), argv);
        _exit(127);
    }
    int status = -1;
    if (child > 0) {
        int waited;
        do {
            waited = waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited < 0) status = -1;
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    if (child < 0 || status == -1) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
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

    if (options.RunMode == Mode::Validate) {
        std::vector<std::string> warnings = ValidationWarnings(cells);
        for (const std::string& line : warnings) std::cout << line << "\n";
        if (warnings.empty()) std::cout << kNoProblemsText << "\n";
        return warnings.empty() ? 0 : 1;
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
    if (!count) return Fail(kExitUsage, kInvalidNumberMessage);

    const std::string sampleDirectory = SampleDirectory(options);
    Description description = BuildDescription(cells, *count, sampleDirectory);
    if (description.Refused())
        return Fail(kExitProject,
                    options.Project + " cannot be rendered: " + RefusalText(description));
    if (options.RunMode == Mode::PrintDescription) {
        std::cout << DescriptionText(description);
        std::cout.flush();
        return std::cout ? 0 : kExitSoftware;
    }

    std::vector<std::string> overlong = OverlongSamplePaths(cells, sampleDirectory);
    if (!overlong.empty())
        return Fail(kExitUsage, "the engine reads sample file paths of at most " +
                                    std::to_string(kMaxSamplePathLength) +
                                    " characters; choose a shorter --output-dir for " +
                                    overlong.front());

    const std::string engine = options.Engine ? *options.Engine : DefaultEngine();
    if (access(engine.c_str(), X_OK) != 0)
        return Fail(kExitUnavailable,
                    "cannot run the engine " + engine + ": " + std::strerror(errno));

    // The engine writes into the sample directory but does not make it.
    std::error_code ignored;
    fs::create_directories(NormDir(sampleDirectory), ignored);

    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (fs::path(tmp && *tmp ? tmp : "/tmp") / "cvnrender-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return Fail(kExitSoftware,
                    "cannot make a temporary folder: " + std::string(std::strerror(errno)));
    int status;
    if (!WriteDescription(description, (fs::path(folder) / kDescriptionFileName).string(), &why)) {
        status = Fail(kExitSoftware, "cannot write the description: " + why);
    } else {
        status = RunEngine(engine, folder);
        if (status == -1 || status == 127)
            status = Fail(kExitUnavailable, "cannot run the engine " + engine);
    }
    fs::remove_all(folder, ignored);
    // The engine's last console line has no line end.
    if (status == 0) std::cout << "\n";
    if (status == 0)
        for (const CellRecord& cell : cells)
            if (cell.TypeCode == kFileDump)
                std::cout << "Sample file: " << SampleFilePath(cell.SampleFileName, sampleDirectory)
                          << "\n";
    return status;
}

}  // namespace
}  // namespace corvane::render

int main(int argc, char** argv) {
    using namespace corvane::render;
    ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.Error.empty()) {
        std::cerr << "cvnrender: " << parsed.Error << "\n"
                  << "Try 'cvnrender --help'.\n";
        return kExitUsage;
    }
    switch (parsed.Values.RunMode) {
        case Mode::Help:
            std::cout << UsageText();
            return 0;
        case Mode::Version:
            std::cout << "cvnrender " << CORVANE_VERSION << "\n";
            return 0;
        default:
            return Run(parsed.Values);
    }
}

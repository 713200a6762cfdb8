// Sample file names that are no plain file name: refused by the writer, reported by the check,
// kept by the project reader, and refused by cvnrender before anything is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/model/description_writer.h"
#include "editor/model/project_file.h"
#include "editor/model/sample_file_name.h"
#include "editor/model/validation.h"
#include "temp_folder.h"

// Runs one table of bad sample file names through each stage that meets them: the name check, the
// description writer, validation, a project encode and decode, and the cvnrender program started
// as a child process. Each row carries the expected end of the message, so wording is tested along
// with refusal. The last test gives each patch a fresh home folder and lists it after the runs,
// which shows that the refusal came before any output.
extern char** environ;

namespace corvane {
namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;

struct HostileName {
    const char* what;
    // A std::string and not a const char*, because one of the names holds a zero byte in its
    // middle.
    std::string name;
    const char* reason;  // how SampleFileNameProblem ends its sentence
};

const std::vector<HostileName>& HostileNames() {
    // Built once, so the returned reference stays valid. The zero byte row gives its length, 7, as
    // one letter, the zero and the five characters of "B.WAV"; without it the name would end after
    // the A.
    static const std::vector<HostileName> names = {
        // From the sample folder of the cvnrender test below, this lands in its home folder.
        {"climbs out of the folder", "../../../.bashrc", "holds a \"/\""},
        {"absolute path", "/etc/passwd", "holds a \"/\""},
        {"backslashes", "..\\..\\X.WAV", "holds a \"\\\""},
        {"CR LF and a connection", "X.WAV\r\n1 0 1", "holds the control character 0x0D"},
        {"LF alone", "X.WAV\n 16  0 /tmp/Y.WAV", "holds the control character 0x0A"},
        {"tab", "A\tB.WAV", "holds the control character 0x09"},
        {"end-of-file mark", "A\x1A.WAV", "holds the control character 0x1A"},
        {"zero byte", std::string("A\0B.WAV", 7), "holds the control character 0x00"},
        {"DEL", "A\x7F.WAV", "holds the control character 0x7F"},
        {"empty", "", "is empty"},
        {"dot", ".", "names a directory, not a file"},
        {"dot dot", "..", "names a directory, not a file"},
        {"longer than a directory entry", std::string(256, 'A'),
         "is 256 bytes long, more than 255"},
    };
    return names;
}

// An oscillator in cell 0 feeding a File dump in cell 1 (row 1, column 2) named name.
Patch PatchNamed(const std::string& name) {
    Patch patch = EmptyPatch();
    PlaceModule(patch, 0, kOscillator);
    PlaceModule(patch, 1, kFileDump);
    patch[1].Identifier = "Out";
    // Output 1 of cell 0 feeds input 1 of the dump. The validation test expects exactly one
    // warning, so nothing but the name may be wrong in this patch.
    patch[1].InputSource[1] = {0, 1};
    patch[1].SampleFileName = name;
    return patch;
}

TEST(HostileNames, OnlyPlainFileNamesPass) {
    for (const HostileName& h : HostileNames())
        EXPECT_EQ(SampleFileNameProblem(h.name), h.reason) << h.what;
    // Near misses that must pass: three dots name no directory, a leading dot and blanks are
    // allowed, bytes above 0x7F are no control characters, and 255 bytes is the longest length
    // accepted.
    for (const std::string& good :
         std::vector<std::string>{"SOUND.WAV", "a.b.c", "...", ".hidden", "with blank.wav",
                                  "\xC3\xBC.wav", std::string(255, 'A')})
        EXPECT_EQ(SampleFileNameProblem(good), "") << good;
}

TEST(HostileNames, WriterRefusesNamingTheModuleAndWritesNothing) {
    TempFolder folder;
    const std::string file = folder / kDescriptionFileName;
    for (const HostileName& h : HostileNames()) {
        SCOPED_TRACE(h.what);
        Patch patch = PatchNamed(h.name);
        Description d = BuildDescription(patch, 100, "/snd");
        ASSERT_TRUE(d.Refused());
        EXPECT_EQ(d.ModuleText, "");
        EXPECT_EQ(d.ConnectionText, "");
        const std::string refusal = RefusalText(d);
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // Row and column count from one: cell 1 shows as [ 1, 2].
        EXPECT_EQ(refusal.rfind("Module [ 1, 2] (Out) has the sample file name \"", 0), 0u)
            << refusal;
        EXPECT_NE(refusal.find(std::string(", which ") + h.reason), std::string::npos) << refusal;
        // The message stays on one line whatever the name holds.
        EXPECT_EQ(refusal.find_first_of(std::string("\r\n\t\0\x1A\x7F", 6)), std::string::npos);
        std::string why;
        // The folder exists, so only the refusal can stop this write: why must hold the refusal
        // text and not a system error, and no empty file may be left behind.
        EXPECT_FALSE(WriteDescription(d, file, &why));
        EXPECT_EQ(why, refusal);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST(HostileNames, ValidationReportsThemAndTheReaderKeepsThem) {
    for (const HostileName& h : HostileNames()) {
        SCOPED_TRACE(h.what);
        const Patch patch = PatchNamed(h.name);
        const std::vector<std::string> warnings = ValidationWarnings(patch);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("WARNING: Module [ 1, 2] (Out) has the sample file name \"", 0),
                  0u)
            << warnings[0];
        EXPECT_NE(ValidationReport(patch), kNoProblemsText);

        // The file opens as it is, so that the name can be seen and mended in the editor.
        std::string bytes;
        ASSERT_TRUE(EncodeProject(patch, bytes));
        Patch read = EmptyPatch();
        ASSERT_EQ(DecodeProject(bytes, read), FileResult::Done);
        EXPECT_EQ(read[1].SampleFileName, h.name);
    }
}

TEST(HostileNames, SampleDirectoryWithALineEndIsRefusedToo) {
    Patch patch = PatchNamed("SOUND.WAV");
    Description d = BuildDescription(patch, 100, "/snd\r\n1 0 1");
    ASSERT_TRUE(d.Refused());
    // Control characters in the quoted directory appear as \x and two hex digits, so CR LF reads
    // \x0D\x0A and the message stays on one line.
    EXPECT_EQ(RefusalText(d),
              "the sample file directory \"/snd\\x0D\\x0A1 0 1\" holds a control character");
    // Without a File dump the directory is never written, and does not matter.
    ClearCell(patch, 1);
    EXPECT_FALSE(BuildDescription(patch, 100, "/snd\r\n1 0 1").Refused());
}

struct RunResult {
    // No exit code is -1, so a result that was never filled in cannot pass for a real one.
    int status = -1;
    std::string out, err;
};

// Runs cvnrender (no shell) with its settings and temporary folders inside home.
RunResult Cvnrender(std::vector<std::string> arguments, const TempFolder& home) {
    std::vector<std::string> env;
    // The list ends with a null pointer. Inherited values of the two variables are dropped before
    // the new ones are added, since with duplicates it would be open which one the child reads.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("TMPDIR=", 0) != 0)
            env.push_back(entry);
    }
    // Made before the run, so the closing checks can list it and find it empty.
    std::filesystem::create_directories(home / "tmp");
    env.push_back("XDG_CONFIG_HOME=" + (home / "config"));
    env.push_back("TMPDIR=" + (home / "tmp"));
    // The program's path becomes argument 0. It has to go in before the pointers below are taken,
    // as a later insertion could move the strings and leave argv dangling.
    arguments.insert(arguments.begin(), CVNRENDER_PATH);
    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Built before the fork, so that the child only opens, redirects and executes, and the parent
    // reads the same two files afterwards.
    const std::string outPath = home / "stdout", errPath = home / "stderr";
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child leaves through _exit, which skips the exit handlers and stdio buffers it
        // copied from the test process. Status 127 marks a run that never started.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    RunResult run;
    int status = 0;
    waitpid(child, &status, 0);
    // Death by signal is folded in as 128 plus its number, so signal 11 gives 139 and is not
    // mistaken for the 1 or 65 the tests expect.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadBytes(outPath);
    run.err = ReadBytes(errPath);
    return run;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(HostileNames, CvnrenderReportsAndRefusesBeforeWritingAnything) {
    std::vector<std::pair<std::string, Patch>> patches;
    for (const HostileName& h : HostileNames()) patches.push_back({h.what, PatchNamed(h.name)});
    // A plain name shared by two File dumps would have the engine write one file twice over.
    Patch twice = PatchNamed("SAME.WAV");
    PlaceModule(twice, 6, kFileDump);
    // Each name is good by itself, so only comparing the two dumps can find this. The messages are
    // still expected to name cell 1, [ 1, 2], as for the other patches.
    twice[6].SampleFileName = "SAME.WAV";
    twice[6].InputSource[1] = {0, 1};
    patches.push_back({"two File dumps, one file", twice});

    for (const auto& [what, patch] : patches) {
        SCOPED_TRACE(what);
        TempFolder home;
        const std::string project = home / "hostile.CVN";
        ASSERT_EQ(WriteProjectFile(project, patch), FileResult::Done);
        // The escapes land in home, beside the sample folder, where they can be seen.
        const std::string samples = home / "deep/er/samples";

        // Validation reports its warnings on standard output with status 1, while the render runs
        // below keep standard output empty and explain themselves on standard error with status
        // 65.
        RunResult check = Cvnrender({"--validate", project}, home);
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.out.find("WARNING: Module [ 1, 2] (Out) "), std::string::npos) << check.out;
        EXPECT_EQ(check.out.find(kNoProblemsText), std::string::npos) << check.out;

        // Printing the description must refuse just as rendering does, or the bad name would still
        // reach whatever reads that output.
        for (const bool print : {true, false}) {
            const char* mode = print ? "printing" : "rendering";
            std::vector<std::string> args = {"--output-dir", samples,    "--engine",
                                             CVNVSE_PATH,    "--length", "100",
                                             "--unit",       "samples",  project};
            if (print) args.insert(args.begin(), "--print-description");
            RunResult render = Cvnrender(args, home);
            EXPECT_EQ(render.status, 65) << mode << ": " << render.err;
            EXPECT_EQ(render.out, "") << mode;
            EXPECT_NE(render.err.find("cannot be rendered: Module [ 1, 2] (Out) "),
                      std::string::npos)
                << mode << ": " << render.err;
            // A raw CR or tab here would mean the name was printed unescaped. LF is not in the
            // set, since ordinary output lines end with it.
            EXPECT_EQ(render.err.find_first_of("\r\t"), std::string::npos) << render.err;
        }
        // Nothing was made: no sample folder, no description, and nothing beside the project
        // but cvnrender's own output files.
        EXPECT_FALSE(std::filesystem::exists(home / "deep"));
        EXPECT_TRUE(Entries(home / "tmp").empty());
        std::vector<std::string> made = Entries(home.Path());
        // Directory order is unspecified, so the names are sorted before comparing. A "config"
        // entry would fail the test too: a refused run may not create settings.
        std::sort(made.begin(), made.end());
        EXPECT_EQ(made, (std::vector<std::string>{"hostile.CVN", "stderr", "stdout", "tmp"}));
    }
}

}  // namespace
}  // namespace corvane

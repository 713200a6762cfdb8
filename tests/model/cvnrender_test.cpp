// End-to-end tests of cvnrender: renders through the real engine, its printing modes and errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <vector>

#include "description_writer.h"
#include "paths.h"
#include "profile_file.h"
#include "project_file.h"
#include "temp_folder.h"

extern char** environ;

namespace corvane {
namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;

struct RunResult {
    int status = -1;
    std::string out, err;
};

// Runs cvnrender with the arguments (no shell), standard input closed, in a fresh environment
// whose settings and temporary folders live in home.
RunResult RunCvnrender(const std::vector<std::string>& arguments, const TempFolder& home,
                       std::map<std::string, std::string> extraEnv = {}) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        auto eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env["XDG_CONFIG_HOME"] = home / "config";
    std::filesystem::create_directories(home / "tmp");
    env["TMPDIR"] = home / "tmp";
    for (auto& [k, v] : extraEnv) env[k] = v;
    std::vector<std::string> envStrings;
    for (auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    args.insert(args.begin(), CVNRENDER_PATH);
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);

    const std::string outPath = home / "stdout", errPath = home / "stderr";
    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    RunResult result;
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadBytes(outPath);
    result.err = ReadBytes(errPath);
    return result;
}

std::string Example(const std::string& name) {
    return JoinPath(CORVANE_EXAMPLES_DIR, name);
}

TEST(Cvnrender, RendersAnExampleThroughTheEngine) {
    TempFolder home;
    const std::string out = home / "out";
    RunResult r = RunCvnrender({"--output-dir", out, "--engine", CVNVSE_PATH, "--length", "11025",
                                "--unit", "samples", Example("bass-sweep.CVN")},
                               home);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string wav = ReadBytes(out + "/BASS.WAV");
    ASSERT_EQ(wav.size(), 44u + 2u * 11025u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos);  // not silence
    EXPECT_NE(r.out.find("Sample file: " + out + "/BASS.WAV\n"), std::string::npos) << r.out;
    // The private folder with the description is gone.
    EXPECT_TRUE(std::filesystem::is_empty(home / "tmp"));
}

TEST(Cvnrender, DefaultsToTheEngineBesideItAndTheEnvelopeLength) {
    TempFolder home;
    // A relative --output-dir means the caller's current directory.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(home.Path());
    RunResult r = RunCvnrender({"--output-dir", "rel", Example("bass-sweep.CVN")}, home);
    std::filesystem::current_path(previous);
    ASSERT_EQ(r.status, 0) << r.err;
    // The longest envelope totals 2.125 s: 93712.5 samples, rounded half to even.
    EXPECT_EQ(ReadBytes(home / "rel/BASS.WAV").size(), 44u + 2u * 93712u);
}

TEST(Cvnrender, PrintDescriptionWritesTheWritersBytes) {
    TempFolder home;
    std::filesystem::create_directories(home / "config/corvane");
    WriteProfileString(home / "config/corvane/CORVEDIT.INI", "Corvane", "SampleFileDirectory",
                       "/snd/");
    for (const char* name : {"arpeggio.CVN", "sync-lead.CVN"}) {
        RunResult r = RunCvnrender({"--print-description", "--length", "2", Example(name)}, home);
        ASSERT_EQ(r.status, 0) << r.err;
        Patch cells = EmptyPatch();
        ASSERT_EQ(ReadProjectFile(Example(name), cells), FileResult::Done);
        EXPECT_EQ(r.out, DescriptionText(BuildDescription(cells, 88200, "/snd/"))) << name;
    }
    RunResult r =
        RunCvnrender({"--print-description", "--length", "2", Example("sync-lead.CVN")}, home);
    EXPECT_EQ(r.out.substr(0, 11), "88200\r\n5\r\n ");
    EXPECT_NE(r.out.find("\r\n 16  0 /snd/SYNCLEAD.WAV\r\n"), std::string::npos) << r.out;

    // An absolute --output-dir stands in for the setting's text unchanged.
    r = RunCvnrender({"--print-description", "--length", "2", "--output-dir", "/snd//a/./b/",
                      Example("sync-lead.CVN")},
                     home);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\r\n 16  0 /snd//a/./b/SYNCLEAD.WAV\r\n"), std::string::npos) << r.out;
}

TEST(Cvnrender, ValidatePrintsTheReport) {
    TempFolder home;
    RunResult good = RunCvnrender({"--validate", Example("pwm-pad.CVN")}, home);
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, "No problems detected.\n");

    Patch patch = EmptyPatch();
    PlaceModule(patch, 6, kOscillator);
    patch[6].Identifier = "LFO";
    ASSERT_EQ(WriteProjectFile(home / "lonely.CVN", patch), FileResult::Done);
    RunResult bad = RunCvnrender({"--validate", home / "lonely.CVN"}, home);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out,
              "WARNING: No File Dump module detected\n"
              "WARNING: Module [ 2, 2] (LFO) has no outputs connected\n");
}

TEST(Cvnrender, Errors) {
    TempFolder home;
    testing_support::WriteBytes(home / "other.CVN", std::string("\x04\x00RIFF", 6));
    ASSERT_EQ(WriteProjectFile(home / "empty.CVN", EmptyPatch()), FileResult::Done);
    const std::string bass = Example("bass-sweep.CVN");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{home / "missing.CVN"},
         65,
         "Error opening " + home / "missing.CVN" + ": No such file or directory"},
        {{home / "other.CVN"}, 65, home / "other.CVN" + " is not a Corvane project file"},
        {{"--length", "-3", bass}, 64, "Invalid number entered"},
        {{"--length", "abc", bass}, 64, "Invalid number entered"},
        {{"--length", "48696", bass}, 64, "Invalid number entered"},
        {{"--length", "0.4", "--unit", "samples", "--print-description", bass}, 0, ""},
        {{"--unit", "minutes", bass}, 64, "--unit must be seconds or samples"},
        {{"--length"}, 64, "--length needs a value"},
        {{"--frobnicate", bass}, 64, "unknown option --frobnicate"},
        {{}, 64, "no project file given"},
        {{bass, bass}, 64, "more than one project file given"},
        {{"--validate", "--print-description", bass}, 64, "cannot be used together"},
        {{home / "empty.CVN"}, 64, "no --length given"},
        {{"--engine", home / "no-engine", bass}, 69, "cannot run the engine"},
        {{"--output-dir", "/" + std::string(4100, 'd'), bass}, 64, "at most 4095 characters"},
    };
    for (const Case& c : cases) {
        RunResult r = RunCvnrender(c.args, home);
        std::string args;
        for (const auto& a : c.args) args += a + " ";
        EXPECT_EQ(r.status, c.status) << args << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << args << r.err;
    }
}

TEST(Cvnrender, PassesOnTheEnginesExitStatus) {
    TempFolder home;
    testing_support::WriteBytes(home / "file", "not a directory");
    // The sample file cannot be created under a regular file: the engine ends with status 2.
    RunResult r = RunCvnrender({"--output-dir", home / "file", "--length", "100", "--unit",
                                "samples", Example("bass-sweep.CVN")},
                               home);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.out.find("Sample file:"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(home / "tmp"));
}

TEST(Cvnrender, HelpAndVersion) {
    TempFolder home;
    RunResult help = RunCvnrender({"--help"}, home);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: cvnrender [options] PROJECT.CVN\n", 0), 0u);
    RunResult version = RunCvnrender({"--version"}, home);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("cvnrender ", 0), 0u);
}

}  // namespace
}  // namespace corvane

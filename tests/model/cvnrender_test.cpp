// End-to-end tests of cvnrender: renders through the real engine, its printing modes and errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "editor/model/description_writer.h"
#include "editor/model/key_file.h"
#include "editor/model/key_rule.h"
#include "editor/model/paths.h"
#include "editor/model/profile_file.h"
#include "editor/model/project_file.h"
#include "temp_folder.h"

extern char** environ;

namespace corvane {
namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

struct RunResult {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    bool exited = false;
    std::string out, err;
};

// How a test starts cvnrender, beyond its arguments.
struct Launch {
    std::map<std::string, std::string> env;
    std::string workingDirectory;         // the child's, when not empty
    bool removeWorkingDirectory = false;  // deleted once the child is in it
    std::vector<int> closedDescriptors;   // closed just before the start
    std::string stdoutPath;               // in place of home/stdout
    bool stdoutReaderGone = false;        // standard output a pipe whose reader has closed
    rlim_t fileSizeLimit = RLIM_INFINITY;
};

// Whether done() comes true, asked every 5 ms for ten seconds.
template <class Condition>
bool AwaitTenSeconds(Condition done) {
    for (int attempt = 0; attempt < 2000; ++attempt) {
        if (done()) return true;
        usleep(5000);
    }
    return false;
}

// Starts cvnrender with the arguments (no shell), standard input at end of input, in a fresh
// environment whose settings and temporary folders live in home. Returns the child's id.
pid_t StartCvnrender(const std::vector<std::string>& arguments, const TempFolder& home,
                     const Launch& launch = {}) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        auto eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env["XDG_CONFIG_HOME"] = home / "config";
    std::filesystem::create_directories(home / "tmp");
    env["TMPDIR"] = home / "tmp";
    for (auto& [k, v] : launch.env) env[k] = v;
    std::vector<std::string> envStrings;
    for (auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    args.insert(args.begin(), CVNRENDER_PATH);
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);

    const std::string outPath = launch.stdoutPath.empty() ? home / "stdout" : launch.stdoutPath;
    const std::string errPath = home / "stderr";
    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (launch.stdoutReaderGone) {
            int ends[2];
            if (pipe(ends) != 0) _exit(126);
            close(ends[0]);
            dup2(ends[1], 1);
            close(ends[1]);
        }
        for (int fd : {in, out, err})
            if (fd > 2) close(fd);
        if (!launch.workingDirectory.empty()) {
            if (chdir(launch.workingDirectory.c_str()) != 0) _exit(126);
            if (launch.removeWorkingDirectory && rmdir(launch.workingDirectory.c_str()) != 0)
                _exit(126);
        }
        if (launch.fileSizeLimit != RLIM_INFINITY) {
            struct rlimit limit = {launch.fileSizeLimit, launch.fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        for (int fd : launch.closedDescriptors) close(fd);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

RunResult FinishCvnrender(pid_t child, const TempFolder& home) {
    RunResult result;
    int status = 0;
    waitpid(child, &status, 0);
    result.exited = WIFEXITED(status);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadBytes(home / "stdout");
    result.err = ReadBytes(home / "stderr");
    return result;
}

RunResult RunCvnrender(const std::vector<std::string>& arguments, const TempFolder& home,
                       const Launch& launch = {}) {
    return FinishCvnrender(StartCvnrender(arguments, home, launch), home);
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
    Launch inHome;
    inHome.workingDirectory = home.Path();
    RunResult r = RunCvnrender({"--output-dir", "rel", Example("bass-sweep.CVN")}, home, inHome);
    ASSERT_EQ(r.status, 0) << r.err;
    // The longest envelope totals 2.125 s: 93712.5 samples, rounded half to even.
    EXPECT_EQ(ReadBytes(home / "rel/BASS.WAV").size(), 44u + 2u * 93712u);
}

TEST(Cvnrender, TakesARelativeEngineFromTheCallersDirectory) {
    const std::filesystem::path engine = std::filesystem::canonical(CVNVSE_PATH);
    const std::string engineFolder = engine.parent_path();
    TempFolder home;
    struct Case {
        std::string workingDirectory, engine;
    };
    const Case cases[] = {
        {home.Path(), std::filesystem::relative(engine, home.Path())},
        {engineFolder, "./" + engine.filename().string()},
        {engineFolder, engine.filename()},
    };
    for (const Case& c : cases) {
        Launch launch;
        launch.workingDirectory = c.workingDirectory;
        const std::string out = home / "out";
        std::filesystem::remove_all(out);
        RunResult r = RunCvnrender({"--output-dir", out, "--engine", c.engine, "--length", "100",
                                    "--unit", "samples", Example("bass-sweep.CVN")},
                                   home, launch);
        EXPECT_EQ(r.status, 0) << c.engine << "\n" << r.err;
        EXPECT_EQ(ReadBytes(out + "/BASS.WAV").size(), 44u + 2u * 100u) << c.engine;
    }
}

// The speaker is the engine's to use when it is run by hand; a render from the command line
// switches it off unless --tunes asks for the tunes, and then passes on the caller's setting.
TEST(Cvnrender, SwitchesTheSpeakerOffUnlessAskedForTunes) {
    TempFolder home;
    const std::string seen = home / "speaker-setting";
    const std::string engine = home / "fake-engine";
    WriteBytes(engine, "#!/bin/sh\necho \"${CORVANE_SPEAKER-unset}\" > '" + seen + "'\n");
    std::filesystem::permissions(engine, std::filesystem::perms::owner_all);
    struct Case {
        bool tunes;
        const char* callerSetting;  // nullptr: not set
        const char* engineSees;
    };
    const Case cases[] = {
        {false, nullptr, "off\n"}, {false, "on", "off\n"}, {true, nullptr, "unset\n"},
        {true, "on", "on\n"},      {true, "off", "off\n"},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.tunes ? "--tunes, " : "no --tunes, ") +
                                  (c.callerSetting ? c.callerSetting : "unset");
        Launch launch;
        if (c.callerSetting) launch.env["CORVANE_SPEAKER"] = c.callerSetting;
        std::vector<std::string> args = {"--output-dir", home / "out", "--engine", engine,
                                         "--length",     "10",         "--unit",   "samples"};
        if (c.tunes) args.push_back("--tunes");
        args.push_back(Example("bass-sweep.CVN"));
        std::filesystem::remove(seen);
        // StartCvnrender copies the test's own environment: make sure it holds no setting.
        const char* own = std::getenv("CORVANE_SPEAKER");
        const std::string saved = own ? own : "";
        unsetenv("CORVANE_SPEAKER");
        RunResult r = RunCvnrender(args, home, launch);
        if (own) setenv("CORVANE_SPEAKER", saved.c_str(), 1);
        EXPECT_EQ(r.status, 0) << label << "\n" << r.err;
        EXPECT_EQ(ReadBytes(seen), c.engineSees) << label;
    }
}

// The process ids whose parent is parent, read from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadBytes(entry.path() / "stat");
        // pid (command) state ppid ...: the command may hold blanks and parentheses.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            children.push_back(std::stoi(name));
    }
    return children;
}

// Whether the process holds a file open in folder (a sample file is written unnamed, and gets
// its name only at the end).
bool HoldsAFileIn(pid_t process, const std::string& folder) {
    std::error_code error;
    const std::string within = std::filesystem::weakly_canonical(folder, error).string() + "/";
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(fd.path(), unreadable).string().rfind(within, 0) == 0)
            return true;
    }
    return false;
}

// Waits until cvnrender's child is the engine and has opened its sample file; returns the
// engine's id, or 0 after ten seconds.
pid_t AwaitEngine(pid_t cvnrender, const std::string& sampleFile) {
    const auto engine = std::filesystem::canonical(CVNVSE_PATH);
    const std::string folder = std::filesystem::path(sampleFile).parent_path().string();
    pid_t found = 0;
    AwaitTenSeconds([&] {
        for (pid_t child : ChildrenOf(cvnrender)) {
            std::error_code error;
            auto exe =
                std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error);
            if (!error && exe == engine && HoldsAFileIn(child, folder)) found = child;
        }
        return found != 0;
    });
    return found;
}

// Whether the file at path holds text, awaited for ten seconds.
bool AwaitOutput(const std::string& path, const std::string& text) {
    return AwaitTenSeconds([&] { return ReadBytes(path).find(text) != std::string::npos; });
}

TEST(Cvnrender, ATerminationSignalStopsTheEngineAndClearsUp) {
    struct Case {
        int signal;
        int status;
        bool startedIgnoringIt;  // as a script's background job starts with SIGINT
    };
    for (const Case& c : {Case{SIGTERM, 143, false}, Case{SIGHUP, 129, false},
                          Case{SIGINT, 130, false}, Case{SIGINT, 130, true}}) {
        SCOPED_TRACE(c.startedIgnoringIt ? "started with it ignored" : "started as usual");
        TempFolder home;
        const std::string out = home / "out";
        const auto before = c.startedIgnoringIt ? signal(c.signal, SIG_IGN) : SIG_DFL;
        pid_t cvnrender = StartCvnrender({"--output-dir", out, "--engine", CVNVSE_PATH, "--length",
                                          "600", Example("bass-sweep.CVN")},
                                         home);
        if (c.startedIgnoringIt) signal(c.signal, before);
        const pid_t engine = AwaitEngine(cvnrender, out + "/BASS.WAV");
        ASSERT_NE(engine, 0) << "the engine did not start";
        ASSERT_FALSE(std::filesystem::is_empty(home / "tmp"));
        // Stopped before its first sample, an engine leaves no file (nothing to keep); its first
        // progress count says it has samples to give.
        ASSERT_TRUE(AwaitOutput(home / "stdout", " / ")) << "the engine rendered nothing";
        kill(cvnrender, c.signal);
        RunResult r = FinishCvnrender(cvnrender, home);
        // cvnrender has waited for its engine, so the engine is gone by now.
        const bool engineGone = kill(engine, 0) != 0 && errno == ESRCH;
        if (!engineGone) kill(engine, SIGKILL);
        EXPECT_TRUE(engineGone) << strsignal(c.signal);
        EXPECT_TRUE(r.exited) << strsignal(c.signal);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find("cvnrender: stopped by signal"), std::string::npos) << r.err;
        EXPECT_TRUE(std::filesystem::is_empty(home / "tmp")) << strsignal(c.signal);
        // The partial file is named, as a finished one is.
        EXPECT_NE(r.out.find("\nSample file: " + out + "/BASS.WAV\n"), std::string::npos) << r.out;
    }
}

// Whether process pid has ended (gone, or a zombie nobody reaped yet), awaited for ten seconds.
bool AwaitEnd(pid_t pid) {
    return AwaitTenSeconds([&] {
        const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
        const auto close = stat.rfind(')');
        return stat.empty() || (close != std::string::npos && stat.substr(close + 1, 3) == " Z ");
    });
}

TEST(Cvnrender, KilledItLeavesNoEngineAndNoFolderBehind) {
    // SIGKILL cannot be caught, and SIGUSR1 is not: either ends cvnrender on the spot.
    for (const int signal : {SIGKILL, SIGUSR1}) {
        TempFolder home;
        const std::string out = home / "out";
        pid_t cvnrender = StartCvnrender({"--output-dir", out, "--engine", CVNVSE_PATH, "--length",
                                          "600", Example("bass-sweep.CVN")},
                                         home);
        const pid_t engine = AwaitEngine(cvnrender, out + "/BASS.WAV");
        ASSERT_NE(engine, 0) << "the engine did not start";
        kill(cvnrender, signal);
        RunResult killed = FinishCvnrender(cvnrender, home);
        EXPECT_EQ(killed.status, 128 + signal);
        const bool ended = AwaitEnd(engine);
        if (!ended) kill(engine, SIGKILL);
        EXPECT_TRUE(ended) << "the engine outlived cvnrender killed by " << strsignal(signal);
        // The folder it could not remove goes with the next render.
        EXPECT_FALSE(std::filesystem::is_empty(home / "tmp"));
        RunResult next = RunCvnrender({"--output-dir", out, "--engine", CVNVSE_PATH, "--length",
                                       "100", "--unit", "samples", Example("bass-sweep.CVN")},
                                      home);
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_TRUE(std::filesystem::is_empty(home / "tmp")) << strsignal(signal);
    }
}

TEST(Cvnrender, LeavesTheFolderOfARunningRenderAlone) {
    TempFolder home;
    const std::string out = home / "out";
    pid_t first = StartCvnrender({"--output-dir", out, "--engine", CVNVSE_PATH, "--length", "600",
                                  Example("bass-sweep.CVN")},
                                 home);
    ASSERT_NE(AwaitEngine(first, out + "/BASS.WAV"), 0);
    const auto folders = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(home / "tmp"))
            names.push_back(entry.path().filename());
        return names;
    };
    const std::vector<std::string> before = folders();
    ASSERT_EQ(before.size(), 1u);
    TempFolder otherHome;
    Launch launch;
    launch.env["TMPDIR"] = home / "tmp";
    RunResult second =
        RunCvnrender({"--output-dir", otherHome / "out", "--engine", CVNVSE_PATH, "--length", "100",
                      "--unit", "samples", Example("bass-sweep.CVN")},
                     otherHome, launch);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(folders(), before);
    kill(first, SIGTERM);
    EXPECT_EQ(FinishCvnrender(first, home).status, 143);
}

// cvnrender on a pseudo-terminal, as a user's shell runs it; its output is read on a thread of
// its own while the test goes on.
struct TerminalRun {
    pid_t pid = -1;
    int master = -1;
    std::thread reader;
    std::mutex guard;  // over output while the reader runs
    std::string output;

    TerminalRun(const std::vector<std::string>& arguments, const TempFolder& home) {
        termios settings{};
        settings.c_oflag = OPOST | ONLCR;
        settings.c_cflag = CS8 | CREAD;
        settings.c_lflag = ICANON;
        pid = forkpty(&master, nullptr, &settings, nullptr);
        if (pid == 0) {
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            setenv("TMPDIR", (home / "tmp").c_str(), 1);
            setenv("CORVANE_SPEAKER", "off", 1);
            setenv("LC_ALL", "C", 1);
            std::vector<std::string> args = arguments;
            args.insert(args.begin(), CVNRENDER_PATH);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(CVNRENDER_PATH, argv.data());
            _exit(127);
        }
        reader = std::thread([this] {
            char buffer[4096];
            ssize_t got;
            while ((got = read(master, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
                if (got <= 0) continue;
                const std::lock_guard lock(guard);
                output.append(buffer, static_cast<std::size_t>(got));
            }
        });
    }
    // Waits up to ten seconds for the terminal to show `text`; whether it did.
    bool AwaitShown(const std::string& text) {
        return AwaitTenSeconds([&] {
            const std::lock_guard lock(guard);
            return output.find(text) != std::string::npos;
        });
    }
    // The exit status, or 128 + the signal; the output is complete afterwards.
    int Finish() {
        int status = 0;
        waitpid(pid, &status, 0);
        reader.join();
        close(master);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// On a terminal the engine redraws its progress in place, as it does on its own, and the prompt
// that cvnrender answers itself stays off the screen; a stop signal still reaches the engine.
TEST(Cvnrender, OnATerminalShowsTheEnginesConsoleWithoutItsPrompt) {
    TempFolder home;
    std::filesystem::create_directories(home / "tmp");
    const std::string out = home / "out";
    TerminalRun run(
        {"--output-dir", out, "--length", "100000", "--unit", "samples", Example("bass-sweep.CVN")},
        home);
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(run.Finish(), 0) << run.output;
    EXPECT_NE(run.output.find("  Digital signal processing ... \0337"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\033899000 / 100000\0338COMPLETE"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("*** Sample generation has finished\r\nSample file: " + out +
                              "/BASS.WAV\r\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Press RETURN"), std::string::npos) << run.output;

    TerminalRun stopped({"--output-dir", out, "--length", "600", Example("bass-sweep.CVN")}, home);
    ASSERT_GT(stopped.pid, 0);
    const pid_t engine = AwaitEngine(stopped.pid, out + "/BASS.WAV");
    EXPECT_NE(engine, 0) << "the engine did not start";
    // Stopped in its loop, the engine ends the phase line with INTERRUPTED (stopped before it,
    // the line is not there to end).
    EXPECT_TRUE(stopped.AwaitShown("Digital signal processing"))
        << "the engine's loop did not start";
    kill(stopped.pid, SIGTERM);
    EXPECT_EQ(stopped.Finish(), 143) << stopped.output;
    EXPECT_NE(stopped.output.find("INTERRUPTED\r\n"), std::string::npos) << stopped.output;
    EXPECT_EQ(stopped.output.find("Press RETURN"), std::string::npos) << stopped.output;
    EXPECT_TRUE(std::filesystem::is_empty(home / "tmp"));
}

// The engine's last line can stop short of its end (the prompt it would have printed is left
// out): cvnrender's reason must start on a line of its own, not run on from the engine's words.
TEST(Cvnrender, OnATerminalItsReasonStartsOnALineOfItsOwn) {
    TempFolder home;
    std::filesystem::create_directories(home / "tmp");
    { std::ofstream(home / "blocker") << "a file where a folder is expected"; }
    TerminalRun run(
        {"--output-dir", home / "blocker/sub", "--length", "0.1", Example("bass-sweep.CVN")}, home);
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(run.Finish(), 2) << run.output;
    EXPECT_NE(run.output.find("Could not open sample file for output\r\ncvnrender: cannot write"),
              std::string::npos)
        << run.output;
}

TEST(Cvnrender, RendersWithStandardDescriptorsClosed) {
    TempFolder home;
    auto args = [](const std::string& engine, const std::string& out) {
        return std::vector<std::string>{"--output-dir", out,        "--engine",
                                        engine,         "--length", "11025",
                                        "--unit",       "samples",  Example("bass-sweep.CVN")};
    };
    ASSERT_EQ(RunCvnrender(args(CVNVSE_PATH, home / "reference"), home).status, 0);
    const std::string reference = ReadBytes(home / "reference/BASS.WAV");
    ASSERT_EQ(reference.size(), 44u + 2u * 11025u);
    // Stands in for the engine to tell what its standard descriptors lead to.
    const std::string reporter = home / "report-descriptors";
    testing_support::WriteBytes(reporter,
                                "#!/bin/sh\n"
                                "r0=$(readlink /proc/$$/fd/0)\n"
                                "r1=$(readlink /proc/$$/fd/1)\n"
                                "r2=$(readlink /proc/$$/fd/2)\n"
                                "printf '0 %s\\n1 %s\\n2 %s\\n' \"$r0\" \"$r1\" \"$r2\" "
                                ">\"$DESCRIPTOR_REPORT\"\n");
    std::filesystem::permissions(reporter, std::filesystem::perms::owner_all);

    // A file opened into a closed standard descriptor would take the console's text, and the
    // engine would start with it closed or holding that file.
    const std::vector<int> closedSets[] = {{1}, {2}, {1, 2}, {0, 1, 2}};
    for (const auto& closed : closedSets) {
        std::string name = "closed";
        for (int fd : closed) name += "-" + std::to_string(fd);
        Launch launch;
        launch.closedDescriptors = closed;
        launch.env["DESCRIPTOR_REPORT"] = home / name + ".report";
        RunResult r = RunCvnrender(args(CVNVSE_PATH, home / name), home, launch);
        EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
        EXPECT_TRUE(ReadBytes(home / name + "/BASS.WAV") == reference) << name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home / name), {}), 1) << name;
        EXPECT_TRUE(std::filesystem::is_empty(home / "tmp")) << name;

        r = RunCvnrender(args(reporter, home / name), home, launch);
        EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
        auto target = [&](int fd) -> std::string {
            if (std::find(closed.begin(), closed.end(), fd) != closed.end()) return "/dev/null";
            return home / (fd == 1 ? "stdout" : "stderr");
        };
        EXPECT_EQ(ReadBytes(home / name + ".report"),
                  "0 /dev/null\n1 " + target(1) + "\n2 " + target(2) + "\n")
            << name;
    }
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

    // A label can neither command the terminal nor forge a line of the report, here or in a
    // refusal: its control bytes come out escaped, as a file name's do.
    patch[6].Identifier = "\x1b]0;owned\x07\x1b[2J\r\nNo problems detected.\xc2\x9b";
    PlaceModule(patch, 7, kEnvelopeGenerator);
    patch[7].Identifier = patch[6].Identifier;
    patch[7].Params[kEnvStepCount] = 9;
    ASSERT_EQ(WriteProjectFile(home / "forged.CVN", patch), FileResult::Done);
    const std::string shown =
        "(\\x1B]0;owned\\x07\\x1B[2J\\x0D\\x0ANo problems detected.\\xC2\\x9B)";
    RunResult forged = RunCvnrender({"--validate", home / "forged.CVN"}, home);
    EXPECT_EQ(forged.status, 1);
    EXPECT_EQ(forged.out,
              "WARNING: No File Dump module detected\n"
              "WARNING: Module [ 2, 2] " +
                  shown +
                  " has no outputs connected\n"
                  "WARNING: Module [ 2, 3] " +
                  shown +
                  " has no outputs connected\n"
                  "WARNING: Module [ 2, 3] " +
                  shown + " has an envelope of 9 steps, more than 8\n");
    RunResult refused =
        RunCvnrender({"--print-description", "--length", "1", home / "forged.CVN"}, home);
    EXPECT_EQ(refused.status, 65);
    EXPECT_NE(refused.err.find("Module [ 2, 3] " + shown + " has an envelope"), std::string::npos)
        << refused.err;
    for (const RunResult* r : {&forged, &refused})
        EXPECT_EQ((r->out + r->err).find_first_of("\x1b\r\x07"), std::string::npos);
}

TEST(Cvnrender, Errors) {
    TempFolder home;
    testing_support::WriteBytes(home / "other.CVN", std::string("\x04\x00RIFF", 6));
    testing_support::WriteBytes(home / "not-a-program", "neither a program nor a script\n");
    std::filesystem::permissions(home / "not-a-program", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(home / "a-folder");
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
        {{"--length", "0", "--unit", "samples", bass},
         64,
         "cvnrender: Invalid number entered: --length takes a positive number of seconds, or of "
         "samples with --unit samples, up to 2147483647 samples (48695.77 seconds); a WAV file "
         "holds at most 1073741805 samples (24347.88 seconds)\n"},
        {{"--length", "48695.77", "--print-description", bass}, 0, ""},
        // Lengths that round to no sample at all.
        {{"--length", "0.4", "--unit", "samples", "--print-description", bass},
         64,
         "Invalid number entered"},
        {{"--length", "0.00001", bass}, 64, "Invalid number entered"},
        {{"--unit", "minutes", bass}, 64, "--unit must be seconds or samples"},
        {{"--length"}, 64, "--length needs a value"},
        {{"--frobnicate", bass}, 64, "unknown option --frobnicate"},
        {{}, 64, "no project file given"},
        {{bass, bass}, 64, "more than one project file given"},
        {{"--validate", "--print-description", bass}, 64, "cannot be used together"},
        {{home / "empty.CVN"}, 64, "no --length given"},
        {{"--engine", home / "no-engine", bass},
         69,
         "cannot run the engine " + home / "no-engine" + ": No such file or directory"},
        // Runnable as far as access() can tell, but the system refuses to start it.
        {{"--engine", home / "not-a-program", bass},
         69,
         "cannot run the engine " + home / "not-a-program" + ": Exec format error"},
        {{"--engine", home / "a-folder", bass},
         69,
         "cannot run the engine " + home / "a-folder" + ": Permission denied"},
        {{"--output-dir", "/" + std::string(4100, 'd'), bass}, 64, "at most 4095 characters"},
        // Printed, a description is held to what the engine takes, as a render is.
        {{"--print-description", "--output-dir", "/" + std::string(4100, 'd'), bass},
         64,
         "at most 4095 characters"},
    };
    for (const Case& c : cases) {
        RunResult r = RunCvnrender(c.args, home);
        std::string args;
        for (const auto& a : c.args) args += a + " ";
        EXPECT_EQ(r.status, c.status) << args << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << args << r.err;
    }
}

// --key renders exactly what a project saved with the transposed constants renders.
TEST(Cvnrender, KeyRendersThePatchTransposed) {
    TempFolder home;
    Patch cells = EmptyPatch();
    ASSERT_EQ(ReadProjectFile(Example("sync-lead.CVN"), cells), FileResult::Done);
    TransposedPatch played = TransposePatch(cells, 67);
    ASSERT_TRUE(played.Ok());
    ASSERT_FALSE(SamePatch(played.Cells, cells));
    ASSERT_EQ(WriteProjectFile(home / "saved.CVN", played.Cells), FileResult::Done);
    auto render = [&](std::vector<std::string> arguments, const std::string& out) {
        std::vector<std::string> all = {"--output-dir", out,    "--engine", CVNVSE_PATH,
                                        "--length",     "4410", "--unit",   "samples"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        RunResult r = RunCvnrender(all, home);
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadBytes(out + "/SYNCLEAD.WAV");
    };
    const std::string keyed = render({"--key", "67", Example("sync-lead.CVN")}, home / "keyed");
    EXPECT_EQ(keyed, render({home / "saved.CVN"}, home / "saved"));
    EXPECT_NE(keyed, render({Example("sync-lead.CVN")}, home / "plain"));
    EXPECT_EQ(render({"--key", "60", Example("sync-lead.CVN")}, home / "same"),
              render({Example("sync-lead.CVN")}, home / "plain"));

    // The rule saved beside a project is the one --key plays by: a reference key a fifth lower
    // moves key 60 where key 67 was. A key file that cannot be used is warned about, and the
    // default rule plays.
    Patch lower = cells;
    KeySettings settings = KeySettingsOf(lower);
    settings.Reference = 53;
    ApplyKeySettings(lower, settings);
    ASSERT_EQ(WriteProjectAndKeyFile(home / "lower.CVN", lower), FileResult::Done);
    EXPECT_EQ(render({"--key", "60", home / "lower.CVN"}, home / "lower"), keyed);
    WriteBytes(home / "lower.CVN.keys", "Corvane key rule 1\nreference 53\ncell 9 fixed\n");
    RunResult warned =
        RunCvnrender({"--output-dir", home / "warned", "--engine", CVNVSE_PATH, "--length", "4410",
                      "--unit", "samples", "--key", "67", home / "lower.CVN"},
                     home);
    EXPECT_EQ(warned.status, 0) << warned.err;
    EXPECT_EQ(warned.err, "cvnrender: warning: Error reading the key rule " + home / "lower.CVN" +
                              ".keys: line 3: cell 9 holds no oscillator or low-pass filter; the "
                              "project plays by the default rule\n");
    EXPECT_EQ(ReadBytes(home / "warned/SYNCLEAD.WAV"), keyed);

    // A key that takes a pitch out of range is refused with what and where; so is no key.
    Patch high = EmptyPatch();
    PlaceModule(high, 0, kOscillator);
    PlaceModule(high, 1, kFileDump);
    high[1].InputSource[1] = {0, 1};
    high[0].InputLevel[1] = 11000;
    ASSERT_EQ(WriteProjectFile(home / "high.CVN", high), FileResult::Done);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--key", "71", home / "high.CVN"},
         home / "high.CVN" + " cannot be played at key 71:\n  Module [ 1, 1] input 1 (Frequency) "
                             "would be 12100 at key 71, outside 0 ... 12000\n"},
        {{"--key", "128", home / "high.CVN"}, "--key takes a key number from 0 to 127"},
        {{"--key", "-1", home / "high.CVN"}, "not \"-1\""},
        {{"--key", "6o", home / "high.CVN"}, "not \"6o\""},
        {{"--key"}, "--key needs a value"},
    };
    for (const Case& c : cases) {
        RunResult r = RunCvnrender(c.args, home);
        EXPECT_EQ(r.status, 64) << c.args[1];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[1] << r.err;
    }
}

TEST(Cvnrender, PassesOnTheEnginesExitStatusAndNamesTheSampleFile) {
    TempFolder home;
    testing_support::WriteBytes(home / "file", "not a directory");
    std::filesystem::create_directories(home / "taken/BASS.WAV");
    struct Case {
        std::string name, outputDir;
        rlim_t fileSizeLimit;
        int status;
        std::string message;
    };
    const Case cases[] = {
        // The sample file cannot be created under a regular file: the engine ends with 2.
        {"under a file", home / "file", RLIM_INFINITY, 2,
         "cvnrender: cannot write sample file " + home / "file/BASS.WAV" + ": Not a directory\n"},
        {"a folder in its place", home / "taken", RLIM_INFINITY, 2,
         "cvnrender: cannot write sample file " + home / "taken/BASS.WAV" + ": Is a directory\n"},
        // The limit stops the sample file part way: the engine ends with 4.
        {"file size limit", home / "out", 16384, 4,
         "cvnrender: cannot write sample file " + home / "out/BASS.WAV" + ": File too large\n"},
        // Not even the description fits: cvnrender must not die of the limit's signal.
        {"limit below the description", home / "out", 100, 70,
         "cvnrender: cannot write the description: File too large\n"},
    };
    for (const Case& c : cases) {
        Launch launch;
        launch.fileSizeLimit = c.fileSizeLimit;
        RunResult r = RunCvnrender({"--output-dir", c.outputDir, "--length", "20000", "--unit",
                                    "samples", Example("bass-sweep.CVN")},
                                   home, launch);
        EXPECT_TRUE(r.exited) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out.find("Sample file:"), std::string::npos) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(home / "tmp")) << c.name;
    }
}

TEST(Cvnrender, RefusesDirectoriesTheDescriptionCannotCarry) {
    TempFolder home;
    const std::string oddFolder = home / "a\\b";
    std::filesystem::create_directories(oddFolder);
    const std::string settings = home / "config/corvane/CORVEDIT.INI";
    std::filesystem::create_directories(home / "config/corvane");
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string setting, workingDirectory;
        int status;
        std::string message;
    };
    const std::string backslash = "holds a backslash, which the engine reads as a slash";
    auto control = [](const char* code) {
        return std::string("holds a control character (byte ") + code + ")";
    };
    const Case cases[] = {
        {"backslash", {"--output-dir", home / "x\\y"}, "", "", 64, backslash},
        {"line feed", {"--output-dir", home / "x\ny"}, "", "", 64, control("0x0A")},
        {"carriage return", {"--output-dir", home / "x\ry"}, "", "", 64, control("0x0D")},
        {"tab", {"--output-dir", home / "x\ty"}, "", "", 64, control("0x09")},
        {"byte 1", {"--output-dir", home / "x\x01y"}, "", "", 64, control("0x01")},
        {"delete", {"--output-dir", home / "x\x7Fy"}, "", "", 64, control("0x7F")},
        {"printing it",
         {"--print-description", "--output-dir", home / "x\\y"},
         "",
         "",
         64,
         backslash},
        {"relative, from a folder with a backslash",
         {"--output-dir", "rel"},
         "",
         oddFolder,
         64,
         backslash},
        {"setting", {}, home / "set\\ting", "", 78, "SampleFileDirectory setting"},
        {"setting with a tab", {}, home / "set\tting", "", 78, control("0x09")},
        {"default from a folder with a backslash", {}, "", oddFolder, 78, backslash},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(settings);
        if (!c.setting.empty())
            WriteProfileString(settings, "Corvane", "SampleFileDirectory", c.setting);
        std::vector<std::string> args = c.args;
        for (const char* a : {"--length", "100", "--unit", "samples"}) args.push_back(a);
        args.push_back(Example("bass-sweep.CVN"));
        Launch launch;
        launch.workingDirectory = c.workingDirectory;
        RunResult r = RunCvnrender(args, home, launch);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
    // Nothing was made for any of them.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path()))
        left.push_back(entry.path().lexically_relative(home.Path()));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a\\b", "config", "config/corvane", "stderr",
                                              "stdout", "tmp"}));
}

TEST(Cvnrender, RefusesARelativeDirectoryWhenTheCurrentDirectoryIsGone) {
    TempFolder home;
    // A name no other run uses, in case today's "/" reading comes back.
    const std::string rel = std::filesystem::path(home.Path()).filename().string() + "-rel";
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"render",
         {"--output-dir", rel},
         "the relative --output-dir \"" + rel +
             "\" is taken from the current directory, which "
             "cannot be found: No such file or directory"},
        {"print", {"--print-description", "--output-dir", rel}, "relative --output-dir"},
        {"default",
         {},
         "there is no SampleFileDirectory setting, and its default is taken from "
         "the current directory, which cannot be found"},
    };
    for (const Case& c : cases) {
        Launch launch;
        launch.workingDirectory = home / "gone";
        launch.removeWorkingDirectory = true;
        std::filesystem::create_directories(launch.workingDirectory);
        std::vector<std::string> args = c.args;
        for (const char* a : {"--length", "100", "--unit", "samples"}) args.push_back(a);
        args.push_back(Example("bass-sweep.CVN"));
        RunResult r = RunCvnrender(args, home, launch);
        const bool madeInRoot = std::filesystem::exists("/" + rel);
        if (madeInRoot) std::filesystem::remove_all("/" + rel);
        EXPECT_FALSE(madeInRoot) << c.name;
        EXPECT_EQ(r.status, 70) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

TEST(Cvnrender, AFailedWriteOfItsOwnOutputIsAnError) {
    TempFolder home;
    Patch lonely = EmptyPatch();
    PlaceModule(lonely, 6, kOscillator);
    ASSERT_EQ(WriteProjectFile(home / "lonely.CVN", lonely), FileResult::Done);
    const std::string bass = Example("bass-sweep.CVN");
    const std::vector<std::string> cases[] = {
        {"--help"},
        {"--version"},
        {"--validate", Example("pwm-pad.CVN")},
        {"--validate", home / "lonely.CVN"},
        {"--print-description", "--length", "1", bass},
        {"--output-dir", home / "out", "--length", "100", "--unit", "samples", bass},
    };
    // A full disk, and a pipe whose reader went away (as in "cvnrender --help | true"), which
    // must be a failed write too, not a death by SIGPIPE.
    for (const bool readerGone : {false, true}) {
        const std::string reason = readerGone ? "Broken pipe" : "No space left on device";
        for (const auto& args : cases) {
            Launch launch;
            launch.stdoutPath = "/dev/full";
            launch.stdoutReaderGone = readerGone;
            RunResult r = RunCvnrender(args, home, launch);
            EXPECT_TRUE(r.exited) << args.front() << " " << reason;
            EXPECT_EQ(r.status, 74) << args.front() << " " << reason << "\n" << r.err;
            EXPECT_NE(r.err.find("cvnrender: cannot write to standard output: " + reason),
                      std::string::npos)
                << args.front() << "\n"
                << r.err;
        }
    }
}

TEST(Cvnrender, HelpAndVersion) {
    TempFolder home;
    RunResult help = RunCvnrender({"--help"}, home);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: cvnrender [options] PROJECT.CVN\n", 0), 0u);
    EXPECT_NE(help.out.find("\n  --tunes "), std::string::npos);
    // Every status cvnrender can end with has its line.
    for (const char* status :
         {"0", "1", "2", "3", "4", "64", "65", "69", "70", "74", "78", "128+N"})
        EXPECT_NE(help.out.find(std::string("\n  ") + status + " "), std::string::npos) << status;
    RunResult version = RunCvnrender({"--version"}, home);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("cvnrender ", 0), 0u);
}

}  // namespace
}  // namespace corvane

// Test helper: runs the built engine in a directory, on a pipe or on a pseudo-terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace corvane::testing {

struct EngineRun {
    int status = -1;  // exit status, or -1 when the engine did not exit normally
    std::string output;
};

namespace detail {

// Runs the engine in dir with the arguments (the editor's "~CVN0001.TMP" by default).
inline void ExecEngine(const std::string& dir, const std::vector<std::string>& env,
                       const std::vector<std::string>& arguments = {"~CVN0001.TMP"},
                       const char* engine = CVNVSE_PATH) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("CORVANE_SPEAKER", "off", 1);
    setenv("LC_ALL", "C", 1);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv{const_cast<char*>("cvnvse")};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(engine, argv.data());
    _exit(127);
}

inline std::string DrainAndWait(int fd, pid_t child, int& status) {
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // end of file, or EIO once a pseudo-terminal's last writer has gone
    }
    close(fd);
    int raw = 0;
    waitpid(child, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

}  // namespace detail

namespace detail {

// Forks, gives the child standard input at its end and standard output a pipe, and has it
// run start (which execs and never returns); collects what it prints and its status.
template <class Start>
EngineRun RunOnPipe(const Start& start) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        const int nullIn = open("/dev/null", O_RDONLY);
        dup2(nullIn, STDIN_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        start();
        _exit(127);
    }
    close(pipeFds[1]);
    EngineRun run;
    run.output = DrainAndWait(pipeFds[0], child, run.status);
    return run;
}

}  // namespace detail

// Standard input at its end, standard output a pipe.
inline EngineRun RunEngineIn(const std::string& dir, const std::vector<std::string>& env = {},
                             const char* shellPrefix = nullptr) {
    return detail::RunOnPipe([&] {
        if (shellPrefix != nullptr) {  // e.g. a resource limit, set before the engine starts
            if (chdir(dir.c_str()) != 0) _exit(127);
            setenv("CORVANE_SPEAKER", "off", 1);
            setenv("LC_ALL", "C", 1);
            const std::string command = std::string(shellPrefix) + " && exec \"$0\" ~CVN0001.TMP";
            execl("/bin/sh", "sh", "-c", command.c_str(), CVNVSE_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        detail::ExecEngine(dir, env);
    });
}

// The same, with these arguments in place of the editor's one.
inline EngineRun RunEngineWithArguments(const std::string& dir,
                                        const std::vector<std::string>& arguments) {
    return detail::RunOnPipe([&] { detail::ExecEngine(dir, {}, arguments); });
}

// Whether this machine can make pseudo-terminals at all (a bare root may have no /dev/pts).
inline bool TerminalsAvailable() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return false;
    const bool usable = grantpt(master) == 0 && unlockpt(master) == 0 && ptsname(master) != nullptr;
    close(master);
    return usable;
}

// Standard input and output a pseudo-terminal; RETURN is typed for the final prompt.
inline EngineRun RunEngineOnTerminal(const std::string& dir) {
    // A line-buffered terminal that does not echo: the RETURN typed below must not show up
    // somewhere in the middle of the engine's output.
    termios settings{};
    settings.c_iflag = ICRNL;
    settings.c_oflag = OPOST | ONLCR;
    settings.c_cflag = CS8 | CREAD;
    settings.c_lflag = ICANON | ISIG;
    settings.c_cc[VMIN] = 1;
    cfsetispeed(&settings, B38400);
    cfsetospeed(&settings, B38400);
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, &settings, nullptr);
    if (child < 0) return {};
    if (child == 0) detail::ExecEngine(dir, {});
    const char enter = '\n';
    [[maybe_unused]] const ssize_t n = write(master, &enter, 1);  // waits in the line discipline
    EngineRun run;
    run.output = detail::DrainAndWait(master, child, run.status);
    return run;
}

// Waits until done() holds, or the time is up; says whether it held.
template <class Done>
bool Await(const Done& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A started engine process.
struct StartedEngine {
    pid_t pid = -1;
    // The exit status, or 1000 + the signal that ended it.
    int Wait() const {
        int raw = 0;
        waitpid(pid, &raw, 0);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
    }
    // Whether it has started the engine and waits in a call ('S' in the process table).
    bool Waiting() const {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t after = line.rfind(')');
        return name == "cvnvse" && after != std::string::npos && after + 2 < line.size() &&
               line[after + 2] == 'S';
    }
    // Whether a signal sent to it waits to be delivered.
    bool SignalPending() const {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
                line.find_first_not_of("0\t ", 7) != std::string::npos)
                return true;
        return false;
    }
    // How many files in dir it holds open that have no name there (its unnamed temporaries).
    int UnnamedFilesIn(const std::string& dir) const {
        int count = 0;
        std::error_code error;
        for (const auto& fd :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
            const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
            if (target.rfind(dir + "/", 0) == 0 && target.size() > 10 &&
                target.compare(target.size() - 10, 10, " (deleted)") == 0)
                ++count;
        }
        return count;
    }
};

// Starts the engine in dir with standard output on outFd and standard input on inFd (at its
// end when none is given).
inline StartedEngine StartEngineOn(const std::string& dir, int outFd, int inFd = -1) {
    StartedEngine started{fork()};
    if (started.pid == 0) {
        const int in = inFd >= 0 ? inFd : open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(outFd, STDOUT_FILENO);
        detail::ExecEngine(dir, {}, {});
    }
    return started;
}

// A pipe for the engine's console that nobody reads, holding room for exactly room bytes
// (none at all by default), so that the engine waits to write once it has printed them.
struct UnreadConsole {
    int fds[2] = {-1, -1};
    explicit UnreadConsole(std::size_t room = 0) {
        if (pipe(fds) != 0) return;
        const int capacity = fcntl(fds[1], F_GETPIPE_SZ);
        const std::string filler(static_cast<std::size_t>(capacity) - room, 'x');
        [[maybe_unused]] const ssize_t n = write(fds[1], filler.data(), filler.size());
    }
    ~UnreadConsole() {
        for (const int fd : fds)
            if (fd >= 0) close(fd);
    }
    UnreadConsole(const UnreadConsole&) = delete;
    UnreadConsole& operator=(const UnreadConsole&) = delete;
    int writeEnd() const { return fds[1]; }
};

}  // namespace corvane::testing

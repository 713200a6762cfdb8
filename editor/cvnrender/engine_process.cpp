// Starting the engine in the temporary folder, waiting for it, and saying why it did not start.
#include "editor/cvnrender/engine_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/cvnrender/engine_console.h"
#include "editor/cvnrender/termination.h"
#include "editor/model/description_writer.h"

extern char** environ;

namespace corvane::render {
namespace {

// What the child sends back through its close-on-exec pipe when it cannot become the engine;
// a successful exec closes the pipe with nothing written.
enum class ChildStep : int { Input, Console, Folder, Exec };
struct ChildFailure {
    ChildStep step;
    int error;
};

[[noreturn]] void ChildFails(int pipe, ChildStep step) {
    ChildFailure failure{step, errno};
    ssize_t ignored = write(pipe, &failure, sizeof failure);
    (void)ignored;
    _exit(127);
}

std::string Reason(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Waits for the child to end without reaping it, then reaps it with the termination signals
// blocked, so that none is passed on to a process id that is free again.
int WaitForEngine(pid_t child, const sigset_t& termination, const sigset_t& unblocked) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    sigprocmask(SIG_BLOCK, &termination, nullptr);
    ForwardTerminationTo(0);
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    const int waitError = errno;
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    if (waited < 0) {
        errno = waitError;
        return -1;
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// The environment the engine starts with: the caller's own, with the speaker switched off
// unless tunes are asked for. The strings of the caller's environment are borrowed, not copied.
std::vector<char*> EngineEnvironment(bool tunes) {
    static char speakerOff[] = "CORVANE_SPEAKER=off";
    static constexpr char speakerName[] = "CORVANE_SPEAKER=";
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!tunes && std::strncmp(*e, speakerName, sizeof speakerName - 1) == 0) continue;
        env.push_back(*e);
    }
    if (!tunes) env.push_back(speakerOff);
    env.push_back(nullptr);
    return env;
}

}  // namespace

EngineRun RunEngine(const std::string& engine, const std::string& folder, bool tunes) {
    EngineRun run;
    std::fflush(nullptr);

    const sigset_t termination = TerminationSignals();
    sigset_t unblocked;
    sigprocmask(SIG_BLOCK, &termination, &unblocked);
    if (CaughtTermination() != 0) {
        sigprocmask(SIG_SETMASK, &unblocked, nullptr);
        return run;
    }

    struct sigaction ignore {
    }, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    auto restore = [&] {
        sigaction(SIGQUIT, &oldQuit, nullptr);
        sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    };

    EngineConsole console = OpenEngineConsole();
    auto closeConsole = [&] {
        if (console.Slave >= 0) close(console.Slave);
        if (console.Master >= 0) close(console.Master);
        console = EngineConsole{};
    };
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        run.Failure = Reason("cannot start the engine " + engine, errno);
        closeConsole();
        restore();
        return run;
    }
    // Everything the child needs is made before the fork: between fork and exec it makes only
    // async-signal-safe calls, which allocate nothing.
    std::string description = kDescriptionFileName;
    char* argv[] = {const_cast<char*>(engine.c_str()), description.data(), nullptr};
    std::vector<char*> envp = EngineEnvironment(tunes);

    const pid_t self = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // The engine dies with this program, whatever ends it (SIGKILL included): it gets
        // SIGTERM and writes out what it has. This program is one thread, so the thread that
        // forks lives as long as the program. A parent that died before the request was in
        // place is seen here.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != self) _exit(128 + SIGTERM);
        sigaction(SIGQUIT, &oldQuit, nullptr);
        RestoreTerminationInChild();
        sigprocmask(SIG_SETMASK, &unblocked, nullptr);
        close(report[0]);
        int input = open("/dev/null", O_RDONLY);
        if (input < 0 || dup2(input, STDIN_FILENO) < 0) ChildFails(report[1], ChildStep::Input);
        if (input != STDIN_FILENO) close(input);
        if (console.Open() && dup2(console.Slave, STDOUT_FILENO) < 0)
            ChildFails(report[1], ChildStep::Console);
        if (chdir(folder.c_str()) != 0) ChildFails(report[1], ChildStep::Folder);
        execve(engine.c_str(), argv, envp.data());
        ChildFails(report[1], ChildStep::Exec);
    }
    const int forkError = errno;
    close(report[1]);
    if (console.Slave >= 0) close(console.Slave);
    console.Slave = -1;
    if (child < 0) {
        close(report[0]);
        closeConsole();
        run.Failure = Reason("cannot start the engine " + engine, forkError);
        restore();
        return run;
    }
    ForwardTerminationTo(child);
    // A signal that came while blocked is handled here, and so passed on to the child.
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);

    ChildFailure failure{};
    ssize_t got;
    do {
        got = read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    // Until the engine's end closes: when it ends, or when it could not be started.
    if (console.Open()) RelayEngineConsole(console.Master);

    const int status = WaitForEngine(child, termination, unblocked);
    const int waitError = errno;
    restore();
    if (got == static_cast<ssize_t>(sizeof failure)) {
        switch (failure.step) {
            case ChildStep::Input:
                run.Failure = Reason("cannot open /dev/null as the engine's input", failure.error);
                break;
            case ChildStep::Console:
                run.Failure = Reason("cannot give the engine its console", failure.error);
                break;
            case ChildStep::Folder:
                run.Failure = Reason("cannot enter the temporary folder " + folder, failure.error);
                break;
            case ChildStep::Exec:
                run.Failure = Reason("cannot run the engine " + engine, failure.error);
                break;
        }
        return run;
    }
    if (status < 0) {
        run.Failure = Reason("cannot wait for the engine " + engine, waitError);
        return run;
    }
    run.Started = true;
    run.Status = status;
    return run;
}

}  // namespace corvane::render

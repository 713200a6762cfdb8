// Starting and stopping the engine (or its launcher): the one way the editor runs it.
#include "editor/platform/engine_start.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <vector>

#include "editor/platform/standard_descriptors.h"

namespace corvane {
namespace {

// The processes started and not yet destroyed, all on the main thread.
std::vector<QProcess*>& Started() {
    static std::vector<QProcess*> started;
    return started;
}

void Track(QProcess& process) {
    std::vector<QProcess*>& started = Started();
    if (std::find(started.begin(), started.end(), &process) != started.end()) return;
    started.push_back(&process);
    QObject::connect(&process, &QObject::destroyed, [pointer = &process] {
        std::vector<QProcess*>& all = Started();
        all.erase(std::remove(all.begin(), all.end(), pointer), all.end());
    });
}

}  // namespace

void StartEngineProcess(QProcess& process, const std::string& program, const std::string& folder,
                        QIODevice::OpenMode mode) {
    // The parent-death signal follows the thread that started the child, not the process: a
    // worker thread's end would stop the engine mid-render.
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    process.setProgram(QString::fromStdString(program));
    process.setArguments({QString::fromLatin1(kDescriptionArgument)});
    process.setWorkingDirectory(QString::fromStdString(folder));
    // A standard descriptor closed here would be taken by one of QProcess's own pipes, which
    // close in the child as it starts: the child's first opened file (a sample file) would then
    // become its console. /dev/null goes there first, and, should that fail, to the child.
    OpenMissingStandardDescriptors();
    NullClosedStandardDescriptors(process);
    const pid_t editor = ::getpid();
    process.setChildProcessModifier([editor] {
        // Only async-signal-safe calls here, between fork and exec.
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != editor)
            ::_exit(128 + SIGTERM);
    });
    Track(process);
    process.start(mode);
}

void StopAllEngineProcesses() {
    const std::vector<QProcess*> started = Started();
    for (QProcess* process : started)
        if (process->state() != QProcess::NotRunning && process->processId() > 0)
            ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    for (QProcess* process : started)
        if (process->state() != QProcess::NotRunning) process->waitForFinished(5000);
}

void StopEngineProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning || process.processId() <= 0) return;
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
}

}  // namespace corvane

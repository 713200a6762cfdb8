// The engine in a terminal window of its own, through its launcher.
#include "editor/platform/engine_terminal.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include "editor/model/description_writer.h"
#include "editor/model/paths.h"
#include "editor/platform/platform_services.h"

namespace corvane {
namespace {

// Some terminals hand their window to a server and return at once: the folder then waits
// until the engine has read (and deleted) its description, for at most this long.
constexpr int kDescriptionWaitMs = 10 * 60 * 1000;

void RemoveWhenRead(std::shared_ptr<RenderFolder> folder, int waitedMs) {
    const QString description =
        QString::fromStdString(JoinPath(folder->Path(), kDescriptionFileName));
    if (!QFile::exists(description) || waitedMs >= kDescriptionWaitMs) {
        folder->Remove();
        return;
    }
    QTimer::singleShot(500, QCoreApplication::instance(),
                       [folder, waitedMs] { RemoveWhenRead(folder, waitedMs + 500); });
}

}  // namespace

bool StartEngineInTerminal(PlatformServices& services, const std::string& launcher,
                           std::unique_ptr<RenderFolder> folder) {
    std::shared_ptr<RenderFolder> shared(std::move(folder));
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, shared] {
        process->deleteLater();
        RemoveWhenRead(shared, 0);
    });
    services.StartEngine(*process, launcher, shared->Path());
    if (process->waitForStarted(5000)) return true;
    delete process;
    shared->Remove();
    return false;
}

}  // namespace corvane

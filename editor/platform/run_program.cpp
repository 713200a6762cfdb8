// Starting a program from the current directory without waiting for it.
#include "run_program.h"

#include <QDir>
#include <QProcess>

#include "paths.h"
#include "platform_services.h"
#include "standard_descriptors.h"

namespace corvane {

RunResult RunProgram(PlatformServices& services, QWidget* parent, const std::string& program,
                     const std::string& arguments) {
    const QString directory = QDir::currentPath();
    // An absolute path, so that the name is never looked up on the search path.
    const QString path = QDir(directory).absoluteFilePath(QString::fromStdString(program));
    if (!FileExists(path.toStdString())) {
        services.ShowError(parent, kProgramNotFoundMessage);
        return RunResult::NotFound;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments({QString::fromStdString(arguments)});
    process.setWorkingDirectory(directory);
    NullClosedStandardDescriptors(process);
    return process.startDetached() ? RunResult::Started : RunResult::Failed;
}

}  // namespace corvane

// Standard input, output and error of the editor and of the programs it starts.
#include "editor/platform/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <QProcess>
#include <cerrno>

namespace corvane {
namespace {

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

}  // namespace

void OpenMissingStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (IsOpen(fd)) continue;
        // The lowest free number is fd itself, as every lower one is open by now.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

void NullClosedStandardDescriptors(QProcess& process) {
    if (!IsOpen(STDIN_FILENO)) process.setStandardInputFile(QProcess::nullDevice());
    if (!IsOpen(STDOUT_FILENO)) process.setStandardOutputFile(QProcess::nullDevice());
    if (!IsOpen(STDERR_FILENO)) process.setStandardErrorFile(QProcess::nullDevice());
}

}  // namespace corvane

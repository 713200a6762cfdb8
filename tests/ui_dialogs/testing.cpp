// What the dialog tests share: settings and controls by name.
#include "testing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "editor/model/settings.h"

namespace corvane::testing {

TempSettings::TempSettings() {
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    PutIni(kSampleFileDirectoryKey, samples_.path().toStdString());
}

std::string TempSettings::SampleDirectory() const {
    return samples_.path().toStdString();
}

void TempSettings::MakeSampleFile(const std::string& name) const {
    std::ofstream(SampleDirectory() + "/" + name) << "";
}

EndlessSampleFiles::EndlessSampleFiles(const std::string& folder)
    : Huge(folder + "/HUGE.WAV"), Zero(folder + "/ZERO.WAV"), Pipe(folder + "/PIPE.WAV") {
    {
        // The explicit length 12 keeps the zero bytes inside the literal; with the 32 that follow,
        // the header is 44 bytes. The block closes the stream, so these bytes are on file before
        // the resize.
        std::ofstream huge(Huge, std::ios::binary);
        huge << std::string("RIFF\0\0\0\0WAVE", 12) << std::string(32, '\0');
    }
    // 44 header bytes plus 20000 s * 44100 samples * 2 bytes give 1764000044. A failed step leaves
    // pipeReader at -1, so Made() is false.
    if (::truncate(Huge.c_str(), 1764000044) != 0 || ::symlink("/dev/zero", Zero.c_str()) != 0 ||
        ::mkfifo(Pipe.c_str(), 0600) != 0)
        return;
    // Without O_NONBLOCK, opening the read end would wait for a writer.
    pipeReader = ::open(Pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

EndlessSampleFiles::~EndlessSampleFiles() {
    if (pipeReader >= 0) ::close(pipeReader);
}

namespace {

// A "Vm…:  1234 kB" line of the process's status, in bytes.
std::int64_t StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) {
            std::istringstream value(line.substr(key.size() + 1));
            std::int64_t kilobytes = 0;
            value >> kilobytes;
            return kilobytes * 1024;
        }
    return 0;
}

}  // namespace

MemoryRise::MemoryRise() {
    // The high-water mark starts again from what the process holds now.
    std::ofstream("/proc/self/clear_refs") << "5";
    baseline_ = StatusBytes("VmRSS");
}

std::int64_t MemoryRise::Bytes() const {
    return StatusBytes("VmHWM") - baseline_;
}

bool ShowActive(QWidget& dialog) {
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

}  // namespace corvane::testing

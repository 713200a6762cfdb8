// Speaker tones through the console's tone control or the PC speaker input device.
#include "speaker.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "stop_signals.h"

namespace corvane::platform {

namespace {

constexpr int TimerClockHz = 1193180;  // the PC timer that drives the console tone

// Gives the first entry with "pcspkr" in its name that opens for writing, or -1 when the folder is
// missing or no such entry opens.
int OpenSpeakerInputDevice() {
    const char* folder = "/dev/input/by-path";
    DIR* dir = opendir(folder);
    if (dir == nullptr) return -1;
    int fd = -1;
    while (dirent* item = readdir(dir)) {
        if (std::strstr(item->d_name, "pcspkr") == nullptr) continue;
        fd = open((std::string(folder) + "/" + item->d_name).c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) break;
    }
    closedir(dir);
    return fd;
}

int OpenConsoleTone() {
    // A tone of 0 is silence: a harmless probe of whether the device takes tone requests.
    if (ioctl(STDOUT_FILENO, KIOCSOUND, 0) == 0) return dup(STDOUT_FILENO);
    for (const char* path : {"/dev/tty0", "/dev/console"}) {
        // O_NOCTTY keeps a terminal opened here from becoming the process's controlling terminal.
        const int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        if (ioctl(fd, KIOCSOUND, 0) == 0) return fd;
        close(fd);
    }
    return -1;
}

}  // namespace

Speaker::Speaker() {
    const char* setting = std::getenv("CORVANE_SPEAKER");
    if (setting != nullptr && std::strcmp(setting, "off") == 0) return;
    // The input device is tried first; when both attempts fail, fd_ is back at -1 and kind_ stays
    // None.
    if ((fd_ = OpenSpeakerInputDevice()) >= 0) {
        kind_ = Kind::InputDevice;
    } else if ((fd_ = OpenConsoleTone()) >= 0) {
        kind_ = Kind::ConsoleTone;
    }
}

Speaker& Speaker::Standard() {
    static Speaker speaker;
    return speaker;
}

void Speaker::Tone(int frequencyHz) {
    if (kind_ == Kind::ConsoleTone) {
        // KIOCSOUND takes a period in timer ticks, not a frequency: 440 Hz gives 1193180 / 440 =
        // 2711. Zero or less means silence and must not reach the division.
        ioctl(fd_, KIOCSOUND, frequencyHz > 0 ? TimerClockHz / frequencyHz : 0);
    } else if (kind_ == Kind::InputDevice) {
        input_event events[2] = {};
        events[0].type = EV_SND;
        events[0].code = SND_TONE;
        events[0].value = frequencyHz;
        events[1].type = EV_SYN;
        events[1].code = SYN_REPORT;
        [[maybe_unused]] const ssize_t n = write(fd_, events, sizeof events);
    }
}

void Speaker::Play(const Note* notes, int count) {
    if (!Available()) return;
    // A stop signal cuts the tune short.
    for (int i = 0; i < count && !StopRequested(); ++i) {
        Tone(notes[i].frequencyHz);
        // nanosleep refuses a nanosecond part of a full second or more, so 1500 ms becomes 1 s and
        // 500000000 ns.
        timespec left{notes[i].durationMs / 1000, notes[i].durationMs % 1000 * 1000000L};
        // An interrupted sleep leaves the remaining time in left, so a signal other than a stop
        // does not change the note's length.
        while (nanosleep(&left, &left) != 0 && errno == EINTR && !StopRequested()) {
        }
    }
    // A tone sounds until the next request, so this also runs after a stop.
    Tone(0);
}

}  // namespace corvane::platform

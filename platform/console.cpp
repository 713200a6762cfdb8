// Console output through write(2), with the screen line modelled for plain redraws.
#include "console.h"

#include <langinfo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "stop_signals.h"

namespace corvane::platform {

namespace {
constexpr std::string_view SaveSequence = "\0337";
constexpr std::string_view RestoreSequence = "\0338";
constexpr std::string_view ClearSequence = "\033[K";

// The time for the redraw interval, from the clock the system keeps a tick at a time: a read is
// a fifth of a precise one's, and a render asks once every thousand samples. A tick (a few
// milliseconds) is fine enough for intervals of tens.
std::chrono::steady_clock::time_point CoarseNow() {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) return std::chrono::steady_clock::now();
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}
}  // namespace

Console::Console(int outputFd, int inputFd, Mode mode)
    : outputFd_(outputFd), inputFd_(inputFd), mode_(mode) {}

Console& Console::Standard() {
    static Console console(STDOUT_FILENO, STDIN_FILENO,
                           isatty(STDOUT_FILENO) ? Mode::Terminal : Mode::Plain);
    return console;
}

void Console::WriteOut() {
    // A closed or failing console must not stop the render, and one that nobody reads must
    // not hold a stop: what it does not take is dropped.
    if (used_ > 0) WriteAll(outputFd_, buffer_, used_, nullptr);
    used_ = 0;
}

void Console::Emit(std::string_view bytes) {
    while (!bytes.empty()) {
        if (used_ == BufferSize) WriteOut();
        const std::size_t n = std::min(bytes.size(), BufferSize - used_);
        std::memcpy(buffer_ + used_, bytes.data(), n);
        used_ += n;
        bytes.remove_prefix(n);
    }
}

void Console::Track(std::string_view text) {
    for (const char c : text) {
        if (c == '\n') {
            lineLength_ = column_ = 0;
            redrawnLine_ = false;
            continue;
        }
        if (column_ < LineCapacity) line_[column_] = c;
        ++column_;
        if (column_ > lineLength_) lineLength_ = column_;
    }
}

void Console::Print(std::string_view text) {
    DrawPendingRedraw();
    Emit(text);
    Track(text);
    // On a pipe, each finished line goes out with its line end: phase lines are few, and a
    // reader sees the run's phases as they pass.
    if (mode_ == Mode::Terminal || text.find('\n') != std::string_view::npos) WriteOut();
}

void Console::SaveCursor() {
    DrawPendingRedraw();
    savedColumn_ = column_;
    if (mode_ == Mode::Terminal) {
        Emit(SaveSequence);
        WriteOut();
    }
}

void Console::RestoreCursor() {
    DrawPendingRedraw();
    if (mode_ == Mode::Terminal) {
        Emit(RestoreSequence);
        WriteOut();
    } else if (column_ != savedColumn_) {
        Emit("\r");
        Emit({line_, std::min(savedColumn_, LineCapacity)});
    }
    column_ = savedColumn_;
}

void Console::ClearToEndOfLine() {
    DrawPendingRedraw();
    if (mode_ == Mode::Terminal) {
        Emit(ClearSequence);
        WriteOut();
    } else {
        // Blanks over whatever a terminal would still show behind the cursor.
        for (std::size_t c = column_; c < lineLength_; ++c) Emit(" ");
        column_ = lineLength_;
    }
    lineLength_ = column_;
}

void Console::Redraw(std::string_view text) {
    redrawnLine_ = true;
    // A few dozen redraws a second on a terminal, a few on a pipe or file, where each would be
    // a line of its own: nobody sees more, and a slow console must not slow the render. The
    // first shows at once, so a short run looks as it always has; the last skipped one is
    // drawn before anything else is printed.
    const auto now = CoarseNow();
    const auto interval = mode_ == Mode::Terminal ? TerminalRedrawInterval : PlainRedrawInterval;
    if (!redrawn_ || now - lastRedraw_ >= interval || text.size() > PendingCapacity) {
        pendingRedraw_ = false;
        redrawn_ = true;
        lastRedraw_ = now;
        DrawRedraw(text);
        return;
    }
    std::memcpy(pending_, text.data(), text.size());
    pendingLength_ = text.size();
    pendingRedraw_ = true;
}

void Console::DrawRedraw(std::string_view text) {
    if (mode_ == Mode::Terminal) {
        Emit(RestoreSequence);
        column_ = savedColumn_;
        Emit(text);
        Track(text);
        WriteOut();
        return;
    }
    DrawPlain(text);
}

void Console::EndRedrawnLine() {
    if (redrawnLine_) Print("\n");
}

void Console::DrawPlain(std::string_view text) {
    const std::size_t covered = lineLength_ > savedColumn_ ? lineLength_ - savedColumn_ : 0;
    RestoreCursor();
    Print(text);
    for (std::size_t c = text.size(); c < covered; ++c) Print(" ");
    // A program reading the pipe (the editor's render window) shows each thinned redraw as it
    // comes; held in the buffer, the whole run would arrive only at its end.
    WriteOut();
}

void Console::DrawPendingRedraw() {
    if (!pendingRedraw_) return;
    pendingRedraw_ = false;
    lastRedraw_ = CoarseNow();
    DrawRedraw({pending_, pendingLength_});
}

void Console::Flush() {
    DrawPendingRedraw();
    WriteOut();
}

void Console::ReadChar() {
    Flush();
    char c;
    while (!StopRequested() && read(inputFd_, &c, 1) < 0 && errno == EINTR) {
    }
}

bool LocaleIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr &&
           (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace corvane::platform

// A text console on standard output: cursor save and restore, clearing to the line's end,
// and reading one character, on a terminal or, with no escape sequences, on a pipe or file.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace corvane::platform {

class Console {
  public:
    enum class Mode {
        Terminal,  // escape sequences, every print written at once
        Plain,     // no escape sequences; redraws become a carriage return and the line again
    };

    Console(int outputFd, int inputFd, Mode mode);
    // Standard output and input, as a terminal when standard output is one.
    static Console& Standard();

    Mode mode() const { return mode_; }

    void Print(std::string_view text);
    void SaveCursor();
    // Moves the cursor back to where SaveCursor left it (on the same line).
    void RestoreCursor();
    void ClearToEndOfLine();
    // RestoreCursor, then Print; on a pipe the text is padded to cover what it replaces.
    // On a terminal a burst of redraws is written out together, within a few tens of
    // milliseconds; anything else printed writes out what is waiting first. On a pipe or a
    // file, where every redraw would be a line of its own, a few a second are kept and the
    // rest dropped, except the last, which appears before anything else is printed.
    void Redraw(std::string_view text);
    void Flush();
    // Reads one character of input after flushing; returns at once at the end of input.
    void ReadChar();

  private:
    void Emit(std::string_view bytes);
    void DrawPlain(std::string_view text);
    void DrawPendingRedraw();
    void Track(std::string_view text);
    void WriteOut();

    static constexpr std::size_t BufferSize = 8192;
    static constexpr std::size_t LineCapacity = 512;

    static constexpr std::chrono::milliseconds RedrawBatchInterval{40};
    static constexpr std::chrono::milliseconds PlainRedrawInterval{250};
    static constexpr std::size_t PendingCapacity = 64;

    int outputFd_;
    int inputFd_;
    Mode mode_;
    char buffer_[BufferSize];
    std::size_t used_ = 0;
    // What the current screen line shows, so that a plain console can redraw it.
    char line_[LineCapacity];
    std::size_t lineLength_ = 0;
    std::size_t column_ = 0;
    std::size_t savedColumn_ = 0;
    std::chrono::steady_clock::time_point lastWrite_{};
    std::chrono::steady_clock::time_point lastPlainRedraw_{};
    bool plainRedrawn_ = false;
    char pending_[PendingCapacity];
    std::size_t pendingLength_ = 0;
    bool pendingRedraw_ = false;
};

// True when the locale's character set is UTF-8.
bool LocaleIsUtf8();

}  // namespace corvane::platform

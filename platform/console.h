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
    // A few dozen redraws a second are drawn on a terminal, a few on a pipe or a file, and
    // the rest dropped, except the last, which appears before anything else is printed.
    void Redraw(std::string_view text);
    // Ends the line when it shows a redraw, so that the next text does not run into it.
    void EndRedrawnLine();
    void Flush();
    // Reads one character of input after flushing; returns at once at the end of input, or
    // when a stop signal has arrived.
    void ReadChar();

  private:
    void Emit(std::string_view bytes);
    void DrawPlain(std::string_view text);
    void DrawPendingRedraw();
    void DrawRedraw(std::string_view text);
    void Track(std::string_view text);
    void WriteOut();

    static constexpr std::size_t BufferSize = 8192;
    static constexpr std::size_t LineCapacity = 512;

    static constexpr std::chrono::milliseconds TerminalRedrawInterval{40};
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
    std::chrono::steady_clock::time_point lastRedraw_{};
    bool redrawn_ = false;
    bool redrawnLine_ = false;  // the current line shows a redraw
    char pending_[PendingCapacity];
    std::size_t pendingLength_ = 0;
    bool pendingRedraw_ = false;
};

// True when the locale's character set is UTF-8.
bool LocaleIsUtf8();

}  // namespace corvane::platform

// The engine's console text as a screen shows it: lines, with the progress line redrawn in
// place after each carriage return, and the progress numbers read from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct RenderProgress {
    std::int64_t Done = 0;
    std::int64_t Total = 0;
};

class ConsoleScreen {
  public:
    // Text as it comes from the engine, in pieces of any size (a redraw may be split anywhere).
    void Feed(std::string_view text);

    // The screen: finished lines and the one being written, joined with "\n". The engine's
    // closing "Press RETURN" prompt is left out: the editor answers it, the user need not.
    std::string Text() const;

    // The last progress shown on the signal-processing line ("  Digital signal processing ...
    // 132000 / 132300"), its total when the line says COMPLETE; none before the first redraw.
    std::optional<RenderProgress> Progress() const { return progress_; }

  private:
    void ReadProgress(const std::string& line);

    std::vector<std::string> lines_{std::string()};
    bool carriageReturn_ = false;  // the next character starts the current line afresh
    std::optional<RenderProgress> progress_;
};

}  // namespace corvane

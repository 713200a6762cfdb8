// The engine's console text as a screen shows it.
#include "editor/model/console_screen.h"

#include <cctype>

namespace corvane {
namespace {

// Rebuilds the console screen from raw engine output and picks the progress counts out of it. Feed
// grows the last entry of lines_ and hands it to ReadProgress at each CR, each LF and the end of a
// piece; Text joins the lines. The pending carriage return outlives a call, so a CR may end one
// piece and its redraw begin the next.
constexpr std::string_view kProcessingLabel = "  Digital signal processing ... ";
constexpr std::string_view kPrompt = "  *** Press RETURN to continue ... ";

// Reads "N / M" at the start of text.
std::optional<RenderProgress> ReadNumbers(std::string_view text) {
    auto number = [&text](std::int64_t& value) {
        std::size_t n = 0;
        value = 0;
        // Stopping at 18 digits keeps the value below 10^18, which fits std::int64_t.
        while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n])) && n < 18)
            value = value * 10 + (text[n++] - '0');
        text.remove_prefix(n);
        return n > 0;
    };
    RenderProgress progress;
    if (!number(progress.Done) || text.substr(0, 3) != " / ") return std::nullopt;
    text.remove_prefix(3);
    if (!number(progress.Total)) return std::nullopt;
    return progress;
}

}  // namespace

void ConsoleScreen::Feed(std::string_view text) {
    for (char c : text) {
        if (c == '\r') {
            ReadProgress(lines_.back());
            // Clearing waits for the next character: CR LF keeps the finished line, while a CR
            // followed by text lets the redraw replace it.
            carriageReturn_ = true;
            continue;
        }
        if (c == '\n') {
            ReadProgress(lines_.back());
            carriageReturn_ = false;
            lines_.emplace_back();
            continue;
        }
        if (carriageReturn_) {
            lines_.back().clear();
            carriageReturn_ = false;
        }
        lines_.back() += c;
    }
    ReadProgress(lines_.back());
}

void ConsoleScreen::ReadProgress(const std::string& line) {
    if (line.compare(0, kProcessingLabel.size(), kProcessingLabel) != 0) return;
    const std::string_view rest = std::string_view(line).substr(kProcessingLabel.size());
    if (std::optional<RenderProgress> numbers = ReadNumbers(rest)) {
        progress_ = numbers;
    } else if (rest.substr(0, 8) == "COMPLETE" && progress_) {
        // This form of the line carries no counts, so 132000 / 132300 becomes 132300 / 132300.
        progress_->Done = progress_->Total;
    }
}

std::string ConsoleScreen::Text() const {
    std::size_t count = lines_.size();
    if (lines_.back() == kPrompt) --count;
    std::string text;
    for (std::size_t n = 0; n < count; ++n) {
        if (n > 0) text += '\n';
        text += lines_[n];
    }
    return text;
}

}  // namespace corvane

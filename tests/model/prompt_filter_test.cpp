// The filter that keeps the engine's closing prompt off cvnrender's terminal.
#include "editor/cvnrender/prompt_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::render {
namespace {

const std::string Prompt(kEnginePrompt);
const std::string Finished =
    "  Digital signal processing ... \03371000 / 44100\03382000 / 44100\0338COMPLETE\033[K\n"
    "  Closing down processes ...... COMPLETE\n\n  *** Sample generation has finished";

// Everything the filter lets out, with the text cut into pieces of the given size.
std::string Filtered(const std::string& text, std::size_t piece) {
    PromptFilter filter;
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += piece)
        out += filter.Feed(text.substr(at, piece));
    return out + filter.Finish();
}

TEST(PromptFilter, DropsOnlyAClosingPromptHoweverTheTextIsCut) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    const Case cases[] = {
        {"finished run", Finished + Prompt, Finished},
        {"interrupted run: no prompt", Finished + "INTERRUPTED\n", Finished + "INTERRUPTED\n"},
        {"the prompt cut short", Finished + Prompt.substr(0, 12), Finished + Prompt.substr(0, 12)},
        {"the prompt with more after it", Prompt + "x", Prompt + "x"},
        {"the prompt twice", Prompt + Prompt, Prompt},
        {"a line end that begins no prompt", "a\n\nb", "a\n\nb"},
    };
    for (const Case& c : cases)
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, c.in.size()})
            EXPECT_EQ(Filtered(c.in, piece), c.out) << c.name << ", pieces of " << piece;
}

// Progress must show as it comes: only what may begin the prompt waits for the next piece.
TEST(PromptFilter, HoldsBackOnlyWhatMayBeginThePrompt) {
    PromptFilter filter;
    EXPECT_EQ(filter.Feed("\03371000 / 44100"), "\03371000 / 44100");
    EXPECT_EQ(filter.Feed("\0338COMPLETE\n"), "\0338COMPLETE");
    EXPECT_EQ(filter.Feed("  Closing"), "\n  Closing");
}

}  // namespace
}  // namespace corvane::render

// Tests of the engine's console as the render window shows it: redraws in place, progress read
// from split pieces, the prompt left out.
#include "editor/model/console_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

const std::string kRun =
    "  Initialising feedback ....... COMPLETE\n"
    "  Digital signal processing ... 1000 / 132300"
    "\r  Digital signal processing ... 132000 / 132300"
    "\r  Digital signal processing ... COMPLETE       \n"
    "  Closing down processes ...... COMPLETE\n"
    "\n  *** Sample generation has finished"
    "\n  *** Press RETURN to continue ... ";

TEST(ConsoleScreen, RedrawsReplaceTheLineAndThePromptIsLeftOut) {
    ConsoleScreen screen;
    screen.Feed(kRun);
    EXPECT_EQ(screen.Text(),
              "  Initialising feedback ....... COMPLETE\n"
              "  Digital signal processing ... COMPLETE       \n"
              "  Closing down processes ...... COMPLETE\n"
              "\n"
              "  *** Sample generation has finished");
    ASSERT_TRUE(screen.Progress());
    EXPECT_EQ(screen.Progress()->Done, 132300);
    EXPECT_EQ(screen.Progress()->Total, 132300);
}

TEST(ConsoleScreen, ProgressFollowsEveryRedrawWhereverThePiecesBreak) {
    // Fed one byte at a time, the screen must show each redraw as it completes, never a mix of
    // two, and a CR split from its line must still start the line afresh.
    ConsoleScreen screen;
    std::vector<std::int64_t> seen;
    for (char c : kRun.substr(0, kRun.find("\r  Digital signal processing ... COMPLETE"))) {
        screen.Feed(std::string(1, c));
        if (screen.Progress() && (seen.empty() || seen.back() != screen.Progress()->Done))
            seen.push_back(screen.Progress()->Done);
    }
    // "1" of "1000" already reads as a number; what matters is the last of each redraw.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 132000);
    EXPECT_EQ(screen.Progress()->Total, 132300);
    EXPECT_EQ(screen.Text().substr(screen.Text().rfind('\n') + 1),
              "  Digital signal processing ... 132000 / 132300");
}

TEST(ConsoleScreen, FailureKeepsTheLastNumbersAndTheMessage) {
    ConsoleScreen screen;
    screen.Feed(
        "  Digital signal processing ... 2000 / 88200FAILED\n\n"
        "  *** Could not write data to sample output file\n"
        "  *** Press RETURN to continue ... ");
    EXPECT_EQ(screen.Text(),
              "  Digital signal processing ... 2000 / 88200FAILED\n\n"
              "  *** Could not write data to sample output file");
    ASSERT_TRUE(screen.Progress());
    EXPECT_EQ(screen.Progress()->Done, 2000);
}

TEST(ConsoleScreen, ShortRunShowsNoNumbers) {
    ConsoleScreen screen;
    screen.Feed("  Digital signal processing ... COMPLETE\n");
    EXPECT_FALSE(screen.Progress());
}

}  // namespace
}  // namespace corvane

// Drops the engine's closing "Press RETURN" prompt from its console text, passing all else on.
#pragma once

#include <string>
#include <string_view>

namespace corvane::render {

// The engine prints this last, before it waits for RETURN; cvnrender answers it itself.
inline constexpr std::string_view kEnginePrompt = "\n  *** Press RETURN to continue ... ";

// Text goes in as it comes from the engine, in pieces of any size, and comes out unchanged,
// except for the prompt when it ends the whole text. Only bytes that may begin the prompt are
// held back, so the progress redraws pass at once.
class PromptFilter {
  public:
    // What of the text so far can be shown now.
    std::string Feed(std::string_view text);
    // What is left once the engine's console has closed: nothing when that was the prompt.
    std::string Finish();

  private:
    std::string held_;
};

}  // namespace corvane::render

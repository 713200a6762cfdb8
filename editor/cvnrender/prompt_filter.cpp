// Drops the engine's closing "Press RETURN" prompt from its console text, passing all else on.
#include "editor/cvnrender/prompt_filter.h"

namespace corvane::render {

std::string PromptFilter::Feed(std::string_view text) {
    held_.append(text);
    // The longest end of the text that could still grow into the prompt stays behind.
    std::size_t keep = held_.size() < kEnginePrompt.size() ? held_.size() : kEnginePrompt.size();
    for (; keep > 0; --keep)
        if (kEnginePrompt.substr(0, keep) == std::string_view(held_).substr(held_.size() - keep))
            break;
    std::string shown = held_.substr(0, held_.size() - keep);
    held_.erase(0, held_.size() - keep);
    return shown;
}

std::string PromptFilter::Finish() {
    std::string rest;
    if (held_ != kEnginePrompt) rest.swap(held_);
    held_.clear();
    return rest;
}

}  // namespace corvane::render

// The characters a File dump's sample file name may hold, as typed or pasted into its box.
#include "editor/model/file_name_filter.h"

namespace corvane {

std::optional<char> FileNameKey(char key, std::string_view boxText) {
    const unsigned char u = static_cast<unsigned char>(key);
    if (u < ' ') return key;
    const char c = (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') return c;
    if (c == '.' && boxText.find('.') == std::string_view::npos) return c;
    return std::nullopt;
}

std::string FilterFileNameInsert(std::string_view keptText, std::string_view inserted) {
    std::string box(keptText);
    std::string accepted;
    for (char key : inserted) {
        std::optional<char> c = FileNameKey(key, box);
        // A pasted line end or tab would end up inside the name: only typed control keys
        // (backspace) mean something, and they never reach the text.
        if (!c || static_cast<unsigned char>(*c) < ' ') continue;
        accepted += *c;
        box += *c;
    }
    return accepted;
}

}  // namespace corvane

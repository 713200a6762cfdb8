// The one check of a File dump's sample file name, whatever it came from.
#include "editor/model/sample_file_name.h"

#include <cstdio>

namespace corvane {
namespace {

// Judges names with SampleFileNameProblem and makes text fit for one-line messages with
// EscapedForMessage and QuotedForMessage. The two sides share just the test for control bytes: one
// refuses a name that holds such a byte, the other spells it out.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

std::string HexByte(unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", c);
    return text;
}

}  // namespace

std::string SampleFileNameProblem(std::string_view name) {
    if (name.empty()) return "is empty";
    if (name.size() > kMaxSampleFileNameLength)
        return "is " + std::to_string(name.size()) + " bytes long, more than " +
               std::to_string(kMaxSampleFileNameLength);
    // The empty and length tests come first, so this scan covers at most kMaxSampleFileNameLength
    // bytes, and the first control byte found decides the reason.
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (IsControl(u)) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", u);
            return std::string("holds the control character ") + code;
        }
    }
    if (name.find('/') != std::string_view::npos) return "holds a \"/\"";
    if (name.find('\\') != std::string_view::npos) return "holds a \"\\\"";
    if (name == "." || name == "..") return "names a directory, not a file";
    return "";
}

std::string EscapedForMessage(std::string_view text) {
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        // UTF-8 writes U+0080 to U+009F as C2 80 to C2 9F. C2 9B thus comes out as \xC2\x9B, while
        // C2 A9, a printable character, passes unchanged.
        const bool c1 = u == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c1) {
            escaped += HexByte(u) + HexByte(static_cast<unsigned char>(text[++i]));
        } else {
            escaped += IsControl(u) ? HexByte(u) : std::string(1, text[i]);
        }
    }
    return escaped;
}

std::string QuotedForMessage(std::string_view text, std::size_t maxLength) {
    // The cut counts bytes before escaping, so the quoted text can be longer than maxLength: a
    // single ESC byte shows as the four characters \x1B.
    std::string quoted = "\"" + EscapedForMessage(text.substr(0, maxLength)) + "\"";
    if (text.size() > maxLength) quoted += "...";
    return quoted;
}

}  // namespace corvane

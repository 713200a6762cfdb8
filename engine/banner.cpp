// The banner: the product name in block letters inside a double-line box.
#include "banner.h"

#include "console.h"

namespace corvane {

namespace {

// Composes the start-up banner and prints it to the console. BannerCp437 builds the box as single
// bytes of code page 437, one byte per column, which keeps the width sums simple. Cp437ForDisplay
// then turns those bytes into UTF-8 or plain ASCII, and PrintBanner picks between the two by the
// locale.
constexpr char TopLeft = '\xC9', TopRight = '\xBB', BottomLeft = '\xC8', BottomRight = '\xBC';
constexpr char Horizontal = '\xCD', Vertical = '\xBA', FullBlock = '\xDB';

// Seven rows of lettering, '#' for a full block; 68 columns, centred in the box's 72.
constexpr const char* Lettering[7] = {
    " ######                                                             ",
    "##    ##                                                            ",
    "##         ######   ## ####   ##    ##   ######   ## ####    ###### ",
    "##        ##    ##  ###   ##  ##    ##        ##  ###   ##  ##    ##",
    "##        ##    ##  ##         ##  ##    #######  ##    ##  ########",
    "##    ##  ##    ##  ##          ####    ##    ##  ##    ##  ##      ",
    " ######    ######   ##           ##      #######  ##    ##   ###### ",
};

constexpr const char* Caption = " Ver 1.0 ";  // nine characters set into the bottom border

}  // namespace

std::string BannerCp437() {
    constexpr int inner = BannerWidth - 2;
    std::string out;
    out += TopLeft;
    out.append(inner, Horizontal);
    out += TopRight;
    out += '\n';
    for (const char* row : Lettering) {
        std::string columns(inner, ' ');
        const std::string text(row);
        // A row of 68 in an inner width of 72 gives (72 - 68) / 2 = 2 blank columns on the left.
        // The subtraction is unsigned, so a row must never be longer than inner.
        const std::size_t left = (inner - text.size()) / 2;
        for (std::size_t c = 0; c < text.size(); ++c)
            if (text[c] == '#') columns[left + c] = FullBlock;
        out += Vertical;
        out += columns;
        out += Vertical;
        out += '\n';
    }
    out += BottomLeft;
    // 60 bars, the 9 characters of the caption and 3 more bars make 72, the inner width. A caption
    // of another length needs one of these counts changed, or the right corner moves out of line.
    out.append(60, Horizontal);
    out += Caption;
    out.append(3, Horizontal);
    out += BottomRight;
    out += '\n';
    return out;
}

// Only the seven drawing characters used above are translated; other bytes pass through unchanged
// in both modes. In UTF-8 each drawing character becomes three bytes, so the result's length no
// longer equals its columns.
std::string Cp437ForDisplay(const std::string& text, bool utf8) {
    std::string out;
    for (const char c : text) {
        const char* utf8Form = nullptr;
        char ascii = c;
        // Both sides are plain char, so codes above 0x7F match whether char is signed or not.
        switch (c) {
            case TopLeft:
                utf8Form = "\u2554";
                ascii = '+';
                break;
            case TopRight:
                utf8Form = "\u2557";
                ascii = '+';
                break;
            case BottomLeft:
                utf8Form = "\u255A";
                ascii = '+';
                break;
            case BottomRight:
                utf8Form = "\u255D";
                ascii = '+';
                break;
            case Horizontal:
                utf8Form = "\u2550";
                ascii = '=';
                break;
            case Vertical:
                utf8Form = "\u2551";
                ascii = '|';
                break;
            case FullBlock:
                utf8Form = "\u2588";
                ascii = '#';
                break;
            default:
                break;
        }
        if (utf8 && utf8Form != nullptr)
            out += utf8Form;
        else
            out += ascii;
    }
    return out;
}

void PrintBanner() {
    auto& console = platform::Console::Standard();
    console.Print(Cp437ForDisplay(BannerCp437(), platform::LocaleIsUtf8()));
    console.Print("  Corvane virtual synthesiser engine\n");
    console.Print("\n");
    console.Print("  Press CTRL-C to interrupt (response may not be immediate)\n\n");
}

}  // namespace corvane

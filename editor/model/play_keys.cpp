// The computer keyboard as a music keyboard.
#include "editor/model/play_keys.h"

#include <algorithm>

namespace corvane {
namespace {

struct PlayKey {
    std::uint32_t Code;  // X11 key code of the key at that position
    char32_t Character;  // what a US layout prints on it
    int Semitones;
};

constexpr PlayKey kPlayKeys[] = {
    // The lower rows: Z X C V B N M , . / and the black keys S D G H J, then L ;
    {52, 'Z', 0},
    {39, 'S', 1},
    {53, 'X', 2},
    {40, 'D', 3},
    {54, 'C', 4},
    {55, 'V', 5},
    {42, 'G', 6},
    {56, 'B', 7},
    {43, 'H', 8},
    {57, 'N', 9},
    {44, 'J', 10},
    {58, 'M', 11},
    {59, ',', 12},
    {46, 'L', 13},
    {60, '.', 14},
    {47, ';', 15},
    {61, '/', 16},
    // The upper rows: Q W E R T Y U I O P [ ] and the black keys 2 3 5 6 7 9 0 =
    {24, 'Q', 12},
    {11, '2', 13},
    {25, 'W', 14},
    {12, '3', 15},
    {26, 'E', 16},
    {27, 'R', 17},
    {14, '5', 18},
    {28, 'T', 19},
    {15, '6', 20},
    {29, 'Y', 21},
    {16, '7', 22},
    {30, 'U', 23},
    {31, 'I', 24},
    {18, '9', 25},
    {32, 'O', 26},
    {19, '0', 27},
    {33, 'P', 28},
    {34, '[', 29},
    {21, '=', 30},
    {35, ']', 31},
};

}  // namespace

std::optional<int> PlayKeyOfScanCode(std::uint32_t x11KeyCode) {
    for (const PlayKey& key : kPlayKeys)
        if (key.Code == x11KeyCode) return key.Semitones;
    return std::nullopt;
}

std::optional<int> PlayKeyOfCharacter(char32_t character) {
    if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
    for (const PlayKey& key : kPlayKeys)
        if (key.Character == character) return key.Semitones;
    return std::nullopt;
}

int MovedBaseNote(int base, int octaves) {
    return std::clamp(base + 12 * octaves, kLowestBaseNote, kHighestBaseNote);
}

}  // namespace corvane

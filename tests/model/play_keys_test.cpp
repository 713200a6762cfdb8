// The two rows of the computer keyboard: each position plays its note, by scan code and by the
// character fallback alike, and the octave keys stay within the notes MIDI has.
#include "editor/model/play_keys.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(PlayKeys, RowsPlayTheirNotesByPositionAndByCharacter) {
    const struct {
        std::uint32_t Code;
        char32_t Character;
        int Semitones;
    } cases[] = {
        {52, 'z', 0},  {39, 's', 1},  {53, 'x', 2},  {40, 'd', 3},  {54, 'c', 4},  {55, 'v', 5},
        {42, 'g', 6},  {56, 'b', 7},  {43, 'h', 8},  {57, 'n', 9},  {44, 'j', 10}, {58, 'm', 11},
        {59, ',', 12}, {24, 'q', 12}, {11, '2', 13}, {25, 'w', 14}, {12, '3', 15}, {26, 'e', 16},
        {27, 'r', 17}, {14, '5', 18}, {28, 't', 19}, {15, '6', 20}, {29, 'y', 21}, {16, '7', 22},
        {30, 'u', 23}, {31, 'i', 24}, {35, ']', 31},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayKeyOfScanCode(c.Code), c.Semitones) << c.Code;
        EXPECT_EQ(PlayKeyOfCharacter(c.Character), c.Semitones) << char(c.Character);
    }
    // Keys between and around the rows play nothing: A, F, K, 1, 4, 8, Space, Return.
    for (std::uint32_t code : {38u, 41u, 45u, 10u, 13u, 17u, 65u, 36u})
        EXPECT_FALSE(PlayKeyOfScanCode(code)) << code;
    for (char32_t c : {U'a', U'f', U'k', U'1', U'4', U'8', U' ', U'\u00e9'})
        EXPECT_FALSE(PlayKeyOfCharacter(c));
}

TEST(PlayKeys, OctavesStayWithinMidiNotes) {
    EXPECT_EQ(MovedBaseNote(kDefaultBaseNote, 1), 60);
    EXPECT_EQ(MovedBaseNote(kDefaultBaseNote, -1), 36);
    EXPECT_EQ(MovedBaseNote(12, -2), 0);
    EXPECT_EQ(MovedBaseNote(96, 1), 96);
    EXPECT_LE(kHighestBaseNote + kPlayKeySpan - 1, 127);
}

}  // namespace
}  // namespace corvane

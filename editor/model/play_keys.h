// The computer keyboard as a music keyboard: two rows laid out as trackers lay them out, found by
// the key's physical position so that every keyboard layout plays the same notes.
//
// The lower row from Z plays an octave from the base note, the row above it (S D G H J) its
// black keys, and runs on past the octave (, L . ; /). The upper row from Q plays the octave
// above, with its black keys on the digits (2 3 5 6 7), and runs on (I 9 O 0 P [ = ]). Page Down
// and Page Up move both rows an octave down and up.
#pragma once

#include <cstdint>
#include <optional>

namespace corvane {

inline constexpr int kDefaultBaseNote = 48;  // the lower row's Z: C3, so Q is middle C
inline constexpr int kLowestBaseNote = 0;
inline constexpr int kHighestBaseNote = 96;  // the upper row's last key stays within 127
inline constexpr int kPlayKeySpan = 32;      // notes from the base note that the rows reach

// The semitones above the base note that a key plays, by its X11 key code (the evdev scan code
// plus 8, as the X server and Qt's nativeScanCode give it); none for a key that plays nothing.
std::optional<int> PlayKeyOfScanCode(std::uint32_t x11KeyCode);

// The same, for a platform that gives no scan codes: by the character of a US layout's key (an
// upper-case letter, a digit or the punctuation of the rows).
std::optional<int> PlayKeyOfCharacter(char32_t character);

// The base note moved by octaves (-1 down, +1 up), kept within its range.
int MovedBaseNote(int base, int octaves);

}  // namespace corvane

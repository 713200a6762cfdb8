// The editor's number texts, the test for a typed number, and round half to even.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Integer text as the description file and the validation report use it: a blank in front of
// a value that is not negative, a minus sign otherwise (5 -> " 5", -12000 -> "-12000").
std::string IntText(std::int32_t value);

// A value rounded to three decimals in its shortest form, with the same leading blank or minus
// sign as IntText (0.5 -> " 0.5", 440 -> " 440", -1.23 -> "-1.23").
std::string DecimalText(double value);

// Rounds to the nearest integer; an exact half goes to the even neighbour.
double RoundHalfEven(double value);

// Blanks and tabs removed from both ends.
std::string_view TrimBlanks(std::string_view text);

// The value of a typed number, or nothing when the text is not one: leading and trailing blanks
// are allowed, then an optional sign, decimal digits with an optional point, and an optional
// exponent. Infinity, NaN, hexadecimal and empty texts are not numbers.
std::optional<double> ParseNumber(std::string_view text);

}  // namespace corvane

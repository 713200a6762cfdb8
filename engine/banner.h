// The engine's start-up banner.
#pragma once

#include <string>

namespace corvane {

inline constexpr int BannerWidth = 74;

// The banner's nine lines in code page 437, each followed by a line end.
std::string BannerCp437();
// Code page 437 text as the console can show it: UTF-8, or ASCII stand-ins for the
// box and block characters.
std::string Cp437ForDisplay(const std::string& text, bool utf8);

void PrintBanner();

}  // namespace corvane

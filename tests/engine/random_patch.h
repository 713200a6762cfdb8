// Test helper: random descriptions of up to ten modules, wired at random, feedback and all.
#pragma once

#include <random>
#include <string>

#include "description_reader.h"

namespace corvane::testing {

// A random description whose File dumps write raw files named prefix + module index.
inline std::string RandomPatch(std::mt19937& random, const std::string& prefix, int samples) {
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int count = pick(1, MaxModules);
    // Envelopes often reach the trigger level and read their own output as their trigger, so
    // that they restart themselves: their stretches of ramp must end where the output gets there.
    bool envelope[MaxModules] = {};
    bool filter[MaxModules] = {};
    auto envelopeLevel = [&] { return pick(0, 2) == 0 ? 12000 : pick(-12000, 12000); };
    std::string text = std::to_string(samples) + " " + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) {
        switch (pick(0, 3)) {
            case 0:
                text += "1 " + std::to_string(pick(0, 3)) + " " + std::to_string(pick(0, 1)) + "\n";
                break;
            case 1:
                filter[i] = true;
                text += "5\n";
                break;
            case 2: {
                envelope[i] = true;
                text += "7 " + std::to_string(pick(0, 8)) + " " + std::to_string(envelopeLevel());
                for (int k = 0; k < 8; ++k)
                    text +=
                        " " + std::to_string(envelopeLevel()) + " " + std::to_string(pick(1, 40));
                text += "\n";
                break;
            }
            default:
                text += "16 1 " + prefix + std::to_string(i) + "\n";
        }
    }
    const int levels[] = {0, 12000, -12000, 6000, 6900};
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < InputsPerModule; ++k) {
            if (k == 0 && envelope[i] && pick(0, 2) == 0)
                text += "0 " + std::to_string(i) + " 0 ";
            else if (k == 0 && filter[i] && pick(0, 3) == 0)
                text += "1 0 ";  // silence in: filters and rings of them stay exactly silent
            else if (pick(0, 1) == 0)
                text += "0 " + std::to_string(pick(0, MaxModules - 1)) + " " +
                        std::to_string(pick(0, 1)) + " ";
            else
                text += "1 " +
                        std::to_string(pick(0, 1) ? levels[pick(0, 4)] : pick(-12000, 12000)) + " ";
        }
        text += "\n";
    }
    return text;
}

}  // namespace corvane::testing

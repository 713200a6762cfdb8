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

// A random description whose oscillators, filters and envelopes all feed one another in a ring
// (each reads the next one's output, the last the first's), so that they form one feedback
// group, with the rest of their inputs set levels (the trigger level among them) or outputs of
// the ring, a cut-off now and then reading the same filter twice. A File dump at the end
// records one of them in a raw file named prefix + its module index.
inline std::string MixedGroupPatch(std::mt19937& random, const std::string& prefix, int samples) {
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int count = pick(3, MaxModules - 1);
    int type[MaxModules];
    std::string text = std::to_string(samples) + " " + std::to_string(count + 1) + "\n";
    for (int i = 0; i < count; ++i) {
        type[i] = pick(0, 2);
        if (type[i] == 0) {
            text += "1 " + std::to_string(pick(0, 3)) + " " + std::to_string(pick(0, 1)) + "\n";
        } else if (type[i] == 1) {
            text += "5\n";
        } else {
            text += "7 " + std::to_string(pick(1, 8)) + " " + std::to_string(pick(-12000, 12000));
            for (int k = 0; k < 8; ++k)
                text +=
                    " " + std::to_string(pick(-12000, 12000)) + " " + std::to_string(pick(1, 30));
            text += "\n";
        }
    }
    text += "16 1 " + prefix + std::to_string(count) + "\n";
    const int levels[] = {0, 12000, -12000, 6000, 6900};
    for (int i = 0; i < count; ++i) {
        const int next = (i + 1) % count;
        // The ring's link: an envelope's trigger, else any input.
        const int link = type[i] == 2 ? 0 : pick(0, InputsPerModule - 1);
        int twice = -1;  // a filter's cut-off inputs that read one filter twice
        for (int k = 0; k < InputsPerModule; ++k) {
            int source = -1;
            if (k == link) {
                source = next;
            } else if (type[i] == 1 && k >= 2 && k <= 3 && twice >= 0 && pick(0, 2) == 0) {
                source = twice;
            } else if (pick(0, 2) == 0) {
                source = pick(0, count - 1);
            }
            if (type[i] == 1 && k == 1 && source >= 0 && type[source] == 1) twice = source;
            if (source >= 0)
                text += "0 " + std::to_string(source) + " " + std::to_string(pick(0, 3) == 0) + " ";
            else
                text += "1 " +
                        std::to_string(pick(0, 1) ? levels[pick(0, 4)] : pick(-12000, 12000)) + " ";
        }
        text += "\n";
    }
    text += "0 " + std::to_string(pick(0, count - 1)) + " 0 1 0 1 0 1 0 1 0\n";
    return text;
}

}  // namespace corvane::testing

// Test helper: random descriptions of up to ten modules, wired at random, feedback and all.
#pragma once

#include <random>
#include <string>

#include "description_reader.h"

namespace corvane::testing {

// The pieces random descriptions are made of; each draws from the generator in the order its
// lines say, so that a seed always makes the same description.
class RandomPatchText {
  public:
    explicit RandomPatchText(std::mt19937& random) : random_(random) {}

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // An oscillator of any waveform and range.
    std::string Oscillator() {
        const int waveform = Pick(0, 3);
        const int bipolar = Pick(0, 1);
        return "1 " + std::to_string(waveform) + " " + std::to_string(bipolar) + "\n";
    }

    // An envelope of `count` steps from `first`, each step's level from `level` and its time
    // up to maxMs (all eight steps are written; those past the count are not used).
    template <class Level>
    std::string Envelope(int count, int first, Level level, int maxMs) {
        std::string text = "7 " + std::to_string(count) + " " + std::to_string(first);
        for (int k = 0; k < 8; ++k) {
            const int stepLevel = level();
            const int ms = Pick(1, maxMs);
            text += " " + std::to_string(stepLevel) + " " + std::to_string(ms);
        }
        return text + "\n";
    }

    // A set level: often one that matters (silence, either extreme, the trigger level, a
    // middle), else any.
    int SetLevel() {
        static constexpr int levels[] = {0, 12000, -12000, 6000, 6900};
        return Pick(0, 1) ? levels[Pick(0, 4)] : Pick(-12000, 12000);
    }

    // An input wired to an output, and one set to a level.
    static std::string Wired(int module, int output) {
        return "0 " + std::to_string(module) + " " + std::to_string(output) + " ";
    }
    static std::string Set(int level) { return "1 " + std::to_string(level) + " "; }

  private:
    std::mt19937& random_;
};

// A random description whose File dumps write raw files named prefix + module index.
inline std::string RandomPatch(std::mt19937& random, const std::string& prefix, int samples) {
    RandomPatchText patch(random);
    auto pick = [&](int low, int high) { return patch.Pick(low, high); };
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
                text += patch.Oscillator();
                break;
            case 1:
                filter[i] = true;
                text += "5\n";
                break;
            case 2: {
                envelope[i] = true;
                const int steps = pick(0, 8);
                text += patch.Envelope(steps, envelopeLevel(), envelopeLevel, 40);
                break;
            }
            default:
                text += "16 1 " + prefix + std::to_string(i) + "\n";
        }
    }
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < InputsPerModule; ++k) {
            if (k == 0 && envelope[i] && pick(0, 2) == 0) {
                text += RandomPatchText::Wired(i, 0);
            } else if (k == 0 && filter[i] && pick(0, 3) == 0) {
                text += RandomPatchText::Set(0);  // silence in: filters and their rings stay silent
            } else if (pick(0, 1) == 0) {
                const int source = pick(0, MaxModules - 1);
                text += RandomPatchText::Wired(source, pick(0, 1));
            } else {
                text += RandomPatchText::Set(patch.SetLevel());
            }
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
    RandomPatchText patch(random);
    auto pick = [&](int low, int high) { return patch.Pick(low, high); };
    const int count = pick(3, MaxModules - 1);
    int type[MaxModules];
    std::string text = std::to_string(samples) + " " + std::to_string(count + 1) + "\n";
    for (int i = 0; i < count; ++i) {
        type[i] = pick(0, 2);
        if (type[i] == 0) {
            text += patch.Oscillator();
        } else if (type[i] == 1) {
            text += "5\n";
        } else {
            const int steps = pick(1, 8);
            text += patch.Envelope(
                steps, pick(-12000, 12000), [&] { return pick(-12000, 12000); }, 30);
        }
    }
    text += "16 1 " + prefix + std::to_string(count) + "\n";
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
                text += RandomPatchText::Wired(source, pick(0, 3) == 0);
            else
                text += RandomPatchText::Set(patch.SetLevel());
        }
        text += "\n";
    }
    text += RandomPatchText::Wired(pick(0, count - 1), 0) + "1 0 1 0 1 0 1 0\n";
    return text;
}

}  // namespace corvane::testing

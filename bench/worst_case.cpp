// The slowest patches it can find: a random search over valid ten-module descriptions, each
// rendered for a while through the block-wise loop, keeping the fewest samples per second.
//   worst_case [COUNT] [SECONDS] [SEED] [KEEP]
// tries COUNT patches (default 2000) made from SEED (default 1), or as many as SECONDS
// (default 600) allow, and keeps the KEEP slowest (default 3): with the same three, two runs try
// the same patches in the same order and differ only in the machine's speed. It prints each
// kept patch's speed and its description, ready for bench/patches/, and how long it searched.
// The kept patches are timed again at the end, five runs each, so that one that only met a
// moment of the machine's slowness in the search does not stay the slowest; the target is
// judged by those times, and the machine's load average is printed beside them.
//   worst_case --time [RUNS] FILE...
// times each description in FILE… as the search times a patch (its first ten seconds, the
// fastest of RUNS runs, default 5), to see whether a change helped the patches it found.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "patch_runner.h"
#include "random_patch.h"

namespace corvane {
namespace {

constexpr std::int32_t TrialSamples = 441000;  // ten seconds of audio a patch

// Ten modules of any types, one File dump among them at least (to /dev/null), every input
// wired to any output slot or set to a level, every envelope's times within what the reader
// accepts. What costs is filters in big feedback groups of several kinds, whose cut-offs hear
// other filters and whose resonances are wired (their weights worked out as they move), so the
// mix leans hard towards those: half the modules filters, most inputs wired, a filter's cut-off
// inputs often another filter's output and its resonance mostly wired.
std::string RandomDescription(std::mt19937& random, std::int32_t samples) {
    testing::RandomPatchText patch(random);
    auto pick = [&](int low, int high) { return patch.Pick(low, high); };
    std::string text = std::to_string(samples) + "\n10\n";
    const int dump = pick(0, MaxModules - 1);
    bool filter[MaxModules] = {};
    int filters[MaxModules];
    int filterCount = 0;
    for (int i = 0; i < MaxModules; ++i) {
        const int type = i == dump ? 3 : pick(0, 9) < 5 ? 1 : pick(0, 3);
        if (type == 1) {
            filter[i] = true;
            filters[filterCount++] = i;
        }
        switch (type) {
            case 0:
                text += patch.Oscillator();
                break;
            case 1:
                text += "5\n";
                break;
            case 2: {
                const int steps = pick(0, 8);
                text += patch.Envelope(
                    steps, pick(-12000, 12000),
                    [&] { return pick(0, 2) == 0 ? 12000 : pick(-12000, 12000); }, 2000);
                break;
            }
            default:
                text += "16 " + std::to_string(pick(0, 1)) + " /dev/null\n";
        }
    }
    for (int i = 0; i < MaxModules; ++i) {
        for (int k = 0; k < InputsPerModule; ++k) {
            if (filter[i] && k >= 1 && k <= 3 && filterCount > 0 && pick(0, 1) == 0) {
                text += testing::RandomPatchText::Wired(filters[pick(0, filterCount - 1)], 0);
            } else if (filter[i] && k == 4 && pick(0, 3) != 0) {
                text += testing::RandomPatchText::Wired(pick(0, MaxModules - 1), 0);
            } else if (pick(0, 3) != 0) {
                const int source = pick(0, MaxModules - 1);
                text += testing::RandomPatchText::Wired(source, pick(0, 1));
            } else {
                text += testing::RandomPatchText::Set(patch.SetLevel());
            }
        }
        text += "\n";
    }
    return text;
}

// The processor's clock as it runs now, in cycles a second, from a chain of dependent 64-bit
// multiplications, three cycles each on the x86 processors of the last decade. A shared
// machine's clock moves with its load; a patch's time in cycles moves less.
double ClockNow() {
    constexpr int Steps = 1'000'000;
    std::uint64_t x = 3;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Steps; ++i) {
        x *= 0x9E3779B97F4A7C15ull;
        asm volatile("" : "+r"(x));  // one multiplication after another, as written
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return 3.0 * Steps / took.count();
}

struct Speed {
    double samplesPerSecond = 0;
    double cyclesPerSample = 0;  // by the clock measured beside each run
};

// The speed of the fastest of `runs` runs, so that a moment of the machine's slowness does not
// make a patch look slow.
Speed Measure(const std::string& description, int runs) {
    Speed best;
    for (int run = 0; run < runs; ++run) {
        testing::PatchRunner patch;
        if (!patch.Load(description)) return {-1, -1};
        const double clockBefore = ClockNow();
        const auto start = std::chrono::steady_clock::now();
        patch.Run(0, TrialSamples, SampleOrder::Blockwise);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double cycles = took.count() * (clockBefore + ClockNow()) / 2 / TrialSamples;
        best.samplesPerSecond = std::max(best.samplesPerSecond, TrialSamples / took.count());
        if (run == 0 || cycles < best.cyclesPerSample) best.cyclesPerSample = cycles;
    }
    return best;
}

struct Found {
    double samplesPerSecond;
    std::string description;
    Speed again{};  // timed again once the search is over
};

// The machine's load average over the last minute, as the kernel reports it.
std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string minute;
    return in >> minute ? minute : "unknown";
}

// The search's measure: the fastest of two runs.
double SamplesPerSecond(const std::string& description) {
    double best = 0;
    for (int run = 0; run < 2; ++run) {
        testing::PatchRunner patch;
        if (!patch.Load(description)) return -1;
        const auto start = std::chrono::steady_clock::now();
        patch.Run(0, TrialSamples, SampleOrder::Blockwise);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::max(best, TrialSamples / took.count());
    }
    return best;
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--time") {
        int a = 2;
        int runs = 5;
        if (a < argc && std::isdigit(static_cast<unsigned char>(argv[a][0])))
            runs = std::max(1, std::atoi(argv[a++]));
        int status = 0;
        for (; a < argc; ++a) {
            std::ifstream in(argv[a], std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            const corvane::Speed speed = in ? corvane::Measure(text, runs) : corvane::Speed{-1, -1};
            if (speed.samplesPerSecond < 0) {
                std::printf("%s: not a valid description\n", argv[a]);
                status = 1;
                continue;
            }
            std::printf("%s: %.2f M samples/s, %.1f cycles a sample\n", argv[a],
                        speed.samplesPerSecond / 1e6, speed.cyclesPerSample);
        }
        return status;
    }
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 600;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
    const std::size_t keep = argc > 4 ? static_cast<std::size_t>(std::atoi(argv[4])) : 3;
    std::mt19937 random(seed);
    std::vector<corvane::Found> worst;
    int tried = 0, refused = 0;
    const std::string loadBefore = corvane::LoadAverage();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (tried < count && std::chrono::steady_clock::now() < end) {
        const std::string description = corvane::RandomDescription(random, corvane::TrialSamples);
        const double speed = corvane::SamplesPerSecond(description);
        ++tried;
        if (speed < 0) {
            ++refused;
            continue;
        }
        worst.push_back({speed, description, {}});
        std::sort(worst.begin(), worst.end(), [](const auto& a, const auto& b) {
            return a.samplesPerSecond < b.samplesPerSecond;
        });
        if (worst.size() > keep) worst.resize(keep);
    }
    const std::chrono::duration<double> searched = std::chrono::steady_clock::now() - start;
    const std::string loadAfterSearch = corvane::LoadAverage();
    for (corvane::Found& f : worst) f.again = corvane::Measure(f.description, 5);
    std::sort(worst.begin(), worst.end(), [](const auto& a, const auto& b) {
        return a.again.samplesPerSecond < b.again.samplesPerSecond;
    });
    std::printf(
        "%d of %d random ten-module patches from seed %u tried in %.0f s (%d refused by "
        "the reader); load average %s when the search began, %s when it ended, %s after the "
        "slowest were timed again\n",
        tried, count, seed, searched.count(), refused, loadBefore.c_str(), loadAfterSearch.c_str(),
        corvane::LoadAverage().c_str());
    for (const corvane::Found& f : worst)
        std::printf("\n%.1f M samples/s (%.1f in the search, %.0f cycles a sample):\n%s",
                    f.again.samplesPerSecond / 1e6, f.samplesPerSecond / 1e6,
                    f.again.cyclesPerSample, f.description.c_str());
    const bool met = worst.empty() || worst.front().again.samplesPerSecond >= 15e6;
    std::printf("\nslowest: %.1f M samples/s (target at least 15): %s\n",
                worst.empty() ? 0.0 : worst.front().again.samplesPerSecond / 1e6,
                met ? "met" : "NOT met");
    return 0;
}

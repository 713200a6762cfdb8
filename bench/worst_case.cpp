// The slowest patches it can find: a random search over valid ten-module descriptions, each
// rendered for a while through the block-wise loop, keeping the fewest samples per second.
//   worst_case [COUNT] [SECONDS] [SEED] [KEEP]
// tries COUNT patches (default 2000) made from SEED (default 1), or as many as SECONDS
// (default 600) allow, and keeps the KEEP slowest (default 3): with the same three, two runs try
// the same patches in the same order and differ only in the machine's speed. It prints each
// kept patch's speed and its description, ready for bench/patches/, and how long it searched.
//
// A shared machine's speed moves with its load, by half and more from one second to the next,
// so that a patch timed in a slow moment would pass for a slow patch. Each patch is therefore
// timed beside a yardstick, a fixed patch of the kind the search finds slowest, and its time
// is kept only from a quick moment, when the yardstick ran near its quicker speeds: timed again
// (up to four times) until then. The twenty slowest, and every patch that met no quick moment,
// are timed again at the end, five runs each the same way; each keeps the faster of its two
// times (a slow moment only ever makes a patch look slower), and the target is judged by those;
// the machine's load average and how many patches met no quick moment in the search are
// printed beside them.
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

// The speed of the fastest of `runs` runs of `samples` samples, so that a moment of the
// machine's slowness does not make a patch look slow; {−1, −1} for a description the reader
// refuses.
Speed Measure(const std::string& description, int runs, std::int32_t samples = TrialSamples) {
    Speed best;
    for (int run = 0; run < runs; ++run) {
        testing::PatchRunner patch;
        if (!patch.Load(description)) return {-1, -1};
        const double clockBefore = ClockNow();
        const auto start = std::chrono::steady_clock::now();
        patch.Run(0, samples, SampleOrder::Blockwise);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double cycles = took.count() * (clockBefore + ClockNow()) / 2 / samples;
        best.samplesPerSecond = std::max(best.samplesPerSecond, samples / took.count());
        if (run == 0 || cycles < best.cyclesPerSample) best.cyclesPerSample = cycles;
    }
    return best;
}

// The yardstick: a mixed feedback group of eight filters with wired resonances and cut-offs
// that hear each other, a pulse oscillator and a File dump (bench/patches/worst-1.txt), the
// kind of patch the search finds slowest, which a loaded machine slows much as it slows them.
constexpr const char* YardstickText =
    "441000\n10\n5\n5\n16 1 /dev/null\n5\n1 3 1\n5\n5\n5\n5\n5\n"
    "0 7 0 0 7 1 1 6000 0 5 1 1 6000 \n1 6717 1 -3093 0 4 1 0 9 0 0 8 1 \n"
    "0 0 1 1 9919 0 0 1 1 0 0 8 1 \n0 6 1 0 2 0 0 6 1 0 0 0 0 2 0 \n"
    "0 5 0 0 7 0 0 1 1 1 9092 0 4 0 \n1 11133 0 1 0 0 9 0 0 1 1 0 8 0 \n"
    "0 8 0 0 4 1 0 5 1 1 -4335 0 2 0 \n0 3 0 1 0 0 5 1 0 2 0 0 6 1 \n"
    "1 -12000 1 2497 0 8 1 0 3 1 1 12000 \n1 -13 0 3 0 0 0 1 0 1 1 1 9260 \n";
constexpr std::int32_t YardstickSamples = TrialSamples / 4;

// The yardstick's speeds so far, and the one that tells a quick moment: a tenth below the
// speed it reaches in its quickest tenth of moments (not its very quickest, which a single
// lucky run could set out of reach).
class Yardstick {
  public:
    double Time() {
        const double speed = Measure(YardstickText, 1, YardstickSamples).samplesPerSecond;
        speeds_.push_back(speed);
        return speed;
    }
    double Quick() {
        std::vector<double> sorted = speeds_;
        const auto tenth = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() * 9 / 10);
        std::nth_element(sorted.begin(), tenth, sorted.end());
        return 0.9 * *tenth;
    }
    double Quickest() const { return *std::max_element(speeds_.begin(), speeds_.end()); }

  private:
    std::vector<double> speeds_;
};

// A patch's speed timed beside the yardstick in a quick moment, or the fastest of four tries
// where none comes. Returns false for a description the reader refuses.
struct Timed {
    Speed own;
    bool inQuickMoment = false;
};
bool TimeInQuickMoment(const std::string& description, int runs, Yardstick& yardstick,
                       Timed& timed) {
    timed = {};
    for (int attempt = 0; attempt < 4 && !timed.inQuickMoment; ++attempt) {
        const double before = yardstick.Time();
        const Speed own = Measure(description, runs);
        if (own.samplesPerSecond < 0) return false;
        timed.inQuickMoment = std::min(before, yardstick.Time()) >= yardstick.Quick();
        if (timed.inQuickMoment || own.samplesPerSecond > timed.own.samplesPerSecond)
            timed.own = own;
    }
    return true;
}

struct Found {
    Timed search;
    std::string description;
    Timed again{};  // timed again once the search is over
    Timed kept{};   // the faster of the two, and whether either met a quick moment
};

// The machine's load average over the last minute, as the kernel reports it.
std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string minute;
    return in >> minute ? minute : "unknown";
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
        corvane::Yardstick yardstick;
        for (int y = 0; y < 10; ++y) yardstick.Time();
        for (; a < argc; ++a) {
            std::ifstream in(argv[a], std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            corvane::Timed timed;
            if (!in || !corvane::TimeInQuickMoment(text, runs, yardstick, timed)) {
                std::printf("%s: not a valid description\n", argv[a]);
                status = 1;
                continue;
            }
            std::printf("%s: %.2f M samples/s, %.1f cycles a sample%s\n", argv[a],
                        timed.own.samplesPerSecond / 1e6, timed.own.cyclesPerSample,
                        timed.inQuickMoment ? "" : " (no quick moment of the machine)");
        }
        return status;
    }
    // Numbers only: a word taken for a count of 0 would search nothing and judge that met.
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg.empty() || arg.find_first_not_of("0123456789.") != std::string::npos) {
            std::fprintf(stderr,
                         "usage: worst_case [COUNT] [SECONDS] [SEED] [KEEP]\n"
                         "       worst_case --time [RUNS] FILE...\n"
                         "'%s' is not a number\n",
                         argv[a]);
            return 64;
        }
    }
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 600;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
    const std::size_t keep = argc > 4 ? static_cast<std::size_t>(std::atoi(argv[4])) : 3;
    const std::size_t candidates = std::max<std::size_t>(keep, 20);
    auto slower = [](const corvane::Timed corvane::Found::*timed) {
        return [timed](const corvane::Found& a, const corvane::Found& b) {
            return (a.*timed).own.samplesPerSecond < (b.*timed).own.samplesPerSecond;
        };
    };
    std::mt19937 random(seed);
    std::vector<corvane::Found> worst;
    int tried = 0, refused = 0, waited = 0;
    // Patches never timed in a quick moment are all timed again at the end, up to a few hundred.
    std::vector<corvane::Found> unsure;
    const std::string loadBefore = corvane::LoadAverage();
    const auto start = std::chrono::steady_clock::now();
    corvane::Yardstick yardstick;
    for (int y = 0; y < 10; ++y) yardstick.Time();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (tried < count && std::chrono::steady_clock::now() < end) {
        corvane::Found found{{}, corvane::RandomDescription(random, corvane::TrialSamples), {}};
        ++tried;
        if (!corvane::TimeInQuickMoment(found.description, 2, yardstick, found.search)) {
            ++refused;
            continue;
        }
        if (!found.search.inQuickMoment) {
            ++waited;
            if (unsure.size() < 300) unsure.push_back(std::move(found));
            continue;
        }
        worst.push_back(std::move(found));
        std::sort(worst.begin(), worst.end(), slower(&corvane::Found::search));
        if (worst.size() > candidates) worst.resize(candidates);
    }
    const std::chrono::duration<double> searched = std::chrono::steady_clock::now() - start;
    const std::string loadAfterSearch = corvane::LoadAverage();
    for (corvane::Found& f : unsure) worst.push_back(std::move(f));
    for (corvane::Found& f : worst) {
        corvane::TimeInQuickMoment(f.description, 5, yardstick, f.again);
        const bool againFaster = f.again.own.samplesPerSecond > f.search.own.samplesPerSecond;
        f.kept = againFaster ? f.again : f.search;
        f.kept.inQuickMoment = f.search.inQuickMoment || f.again.inQuickMoment;
    }
    std::sort(worst.begin(), worst.end(), slower(&corvane::Found::kept));
    if (worst.size() > keep) worst.resize(keep);
    std::printf(
        "%d of %d random ten-module patches from seed %u tried in %.0f s (%d refused by the "
        "reader, %d never timed in a quick moment); load average %s when the search began, %s "
        "when it ended, %s after the slowest were timed again; the yardstick at its quickest "
        "%.1f M samples/s\n",
        tried, count, seed, searched.count(), refused, waited, loadBefore.c_str(),
        loadAfterSearch.c_str(), corvane::LoadAverage().c_str(), yardstick.Quickest() / 1e6);
    for (const corvane::Found& f : worst)
        std::printf(
            "\n%.1f M samples/s (%.0f cycles a sample%s; %.1f in the search, %.1f "
            "timed again):\n%s",
            f.kept.own.samplesPerSecond / 1e6, f.kept.own.cyclesPerSample,
            f.kept.inQuickMoment ? "" : ", no quick moment", f.search.own.samplesPerSecond / 1e6,
            f.again.own.samplesPerSecond / 1e6, f.description.c_str());
    if (worst.empty()) {
        std::printf("\nslowest: none, no patch was timed (target at least 15): not judged\n");
        return 1;
    }
    const double slowest = worst.front().kept.own.samplesPerSecond;
    std::printf("\nslowest: %.1f M samples/s (target at least 15): %s\n", slowest / 1e6,
                slowest >= 15e6 ? "met" : "NOT met");
    return 0;
}

// The state loop search: the description set up on a bus as the program sets it up, run one
// sample at a time, with each sample's state reduced to the words that can change what is
// heard. A table of the states' hashes finds a candidate repeat at once; a second bus, run from
// the start to the earlier sample, confirms it word for word.
#include "state_loop.h"

#include <array>
#include <bit>
#include <cstdio>
#include <memory>
#include <vector>

#include "description_reader.h"
#include "file_dump.h"
#include "run_setup.h"
#include "signal_bus.h"

namespace corvane {

namespace {

// A bus ready to run, set up as the program sets one up, its File dumps writing into the null
// device: the samples are not wanted here, and a write there never fails.
struct Run {
    SignalBus bus;
    SampleFile files[MaxModules];
    RunSetUp setUp{bus, files};

    std::string SetUp(std::string_view description) {
        StringTextSource source(description);
        auto claim = [](RunSetUp& s) {
            for (int i = 0; i < s.ModuleCount(); ++i) {
                if (s.Entry(i).typeCode != FileDumpType) continue;
                if (!s.File(i).OpenStream(std::fopen("/dev/null", "wb")))
                    return s.Fail("cannot open the null device for the samples");
            }
            return true;
        };
        return SetUpRun(setUp, source, claim) ? "" : setUp.Error();
    }

    ~Run() {
        for (SampleFile& file : files)
            if (file.IsOpen()) file.Close();
    }
};

// What can reach outputModule: the modules it reads from, followed back through every
// connection; of those the outputs that one of them reads, and the outputs whose value is
// carried from one sample into the next (read by the module itself or one that ticks before
// it: a module after it reads the value of the same sample, written just before).
struct Heard {
    bool module[MaxModules] = {};
    bool read[MaxModules][2] = {};
    bool carried[MaxModules][2] = {};
};

Heard ModulesHeard(const SignalBus& bus, const ConnectionSpecs& connections, int outputModule) {
    Heard heard;
    const int count = bus.header.ModuleCount;
    const bool all = outputModule < 0 || outputModule >= count;
    for (int i = 0; i < count; ++i) heard.module[i] = all || i == outputModule;
    for (bool grew = true; grew;) {
        grew = false;
        for (int i = 0; i < count; ++i) {
            if (!heard.module[i]) continue;
            for (const InputSpec& input : connections.input[i]) {
                if (input.isConstant) continue;
                heard.read[input.sourceModule][input.sourceOutput] = true;
                if (input.sourceModule >= i)
                    heard.carried[input.sourceModule][input.sourceOutput] = true;
                if (heard.module[input.sourceModule]) continue;
                heard.module[input.sourceModule] = true;
                grew = true;
            }
        }
    }
    return heard;
}

constexpr int MaxStateWords = MaxModules * 9;
using StateWords = std::array<std::uint32_t, MaxStateWords>;

// The words of the state after a sample: what each heard module keeps from one tick to the next
// and those of its outputs carried into the next sample. What a tick never changes (a waveform, an
// envelope's steps) is left out, and so is what cannot be heard: an oscillator's first-tick
// flag, which only raises a sync output that nothing reads, and a finished envelope's
// countdown, which starts above any run's length, so it can no longer end anything.
int StateKey(const SignalBus& bus, const Heard& heard, StateWords& words) {
    int n = 0;
    for (int i = 0; i < bus.header.ModuleCount; ++i) {
        if (!heard.module[i]) continue;
        const ModuleStateRecord& state = bus.States[i];
        switch (bus.ModuleTable[i].typeCode) {
            case OscillatorType:
                words[n++] = static_cast<std::uint32_t>(state.oscillator.phase);
                if (heard.read[i][1])
                    words[n++] = static_cast<std::uint16_t>(state.oscillator.first);
                break;
            case LowPassFilterType: {
                const FilterState& f = state.filter;
                for (float value : {f.x0, f.x1, f.x2, f.y0, f.y1, f.y2})
                    words[n++] = std::bit_cast<std::uint32_t>(value);
                break;
            }
            case EnvelopeType: {
                const EnvelopeState& e = state.envelope;
                const bool finished = e.step > e.count;
                words[n++] = static_cast<std::uint16_t>(e.step);
                words[n++] = static_cast<std::uint32_t>(e.progress);
                words[n++] = finished ? 0u : static_cast<std::uint32_t>(e.countdown);
                break;
            }
            default:
                break;  // a File dump keeps nothing that is heard
        }
        for (int o = 0; o < 2; ++o)
            if (heard.carried[i][o]) words[n++] = static_cast<std::uint16_t>(bus.OutputTable[i][o]);
    }
    return n;
}

std::uint64_t HashWords(const StateWords& words, int count) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int k = 0; k < count; ++k) {
        h ^= words[k];
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    return h;
}

constexpr std::int32_t CancelCheckInterval = 4096;

}  // namespace

StateLoop FindStateLoop(std::string_view description, std::int32_t sampleLimit, int outputModule,
                        const std::atomic<bool>* cancel) {
    StateLoop result;
    auto run = std::make_unique<Run>();
    result.error = run->SetUp(description);
    if (!result.error.empty()) return result;
    SignalBus& bus = run->bus;
    const std::int32_t limit = sampleLimit >= 0 && sampleLimit < bus.header.SampleCount
                                   ? sampleLimit
                                   : bus.header.SampleCount;
    const Heard heard = ModulesHeard(bus, run->setUp.Connections(), outputModule);

    // hashes[n] is the state's after n samples; the table holds sample numbers by hash.
    std::vector<std::uint64_t> hashes(static_cast<std::size_t>(limit) + 1);
    std::size_t tableSize = 1024;
    while (tableSize < 2 * hashes.size()) tableSize *= 2;
    std::vector<std::int32_t> table(tableSize, -1);
    StateWords words{}, earlier{};
    int wordCount = StateKey(bus, heard, words);

    // Whether the state after sample count `than` (words) is that after `at` samples.
    auto confirm = [&](std::int32_t at) {
        auto again = std::make_unique<Run>();
        if (!again->SetUp(description).empty()) return false;
        if (!RunSampleLoop(again->bus, 0, at, SampleOrder::OneByOne)) return false;
        return StateKey(again->bus, heard, earlier) == wordCount && earlier == words;
    };

    for (std::int32_t n = 0;; ++n) {
        const std::uint64_t hash = HashWords(words, wordCount);
        hashes[n] = hash;
        std::size_t slot = hash & (tableSize - 1);
        for (; table[slot] >= 0; slot = (slot + 1) & (tableSize - 1)) {
            const std::int32_t at = table[slot];
            if (hashes[at] == hash && confirm(at)) {
                result.found = true;
                result.start = at;
                result.length = n - at;
                result.examined = n;
                result.ok = true;
                return result;
            }
        }
        table[slot] = n;
        if (n == limit) break;
        if (n % CancelCheckInterval == 0 && cancel != nullptr &&
            cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            break;
        }
        // The null device takes every sample; a refusal all the same ends the search.
        if (!RunSampleLoop(bus, n, n + 1, SampleOrder::OneByOne)) {
            result.error = "the samples could not be written";
            return result;
        }
        wordCount = StateKey(bus, heard, words);
    }
    result.examined = limit;
    result.ok = true;
    return result;
}

}  // namespace corvane

// A stream: the program's set-up once, with the bus as the connections left it kept aside, then
// the sample loop a piece at a time, the File dumps recording into their buffers in memory.
#include "engine_stream.h"

#include <cstring>

#include "run_setup.h"
#include "signal_bus.h"

namespace corvane {

namespace {

// The most samples one pass of the loop renders: every File dump's buffer holds them, and only
// that much of each buffer is ever touched, so that it is in memory before the first render.
constexpr std::int32_t PassLength = 4096;
static_assert(2 * std::size_t{PassLength} <= SampleFile::BufferSize);

}  // namespace

struct EngineStream::Run {
    SignalBus bus;
    SampleFile files[MaxModules];
    RunSetUp setUp{bus, files};
    // The modules as made, before the connections make some of them steady: where every
    // start goes back to.
    ModuleTableEntry madeModules[MaxModules];
    ModuleStateRecord madeStates[MaxModules];
    ConnectionSpecs read;    // as the description has them: the reference key's
    ConnectionSpecs played;  // at the key the stream started at
    std::vector<KeyedInput> keyed;
    std::vector<Probe> probes;
    int referenceKey = 60;
    int dumpModules[MaxModules] = {};
    int dumpCount = 0;
    std::int64_t position = 0;
    bool ready = false;
    std::string error;
};

EngineStream::EngineStream() : run_(new Run) {}
EngineStream::~EngineStream() = default;

const std::string& EngineStream::Error() const {
    return run_->error;
}
bool EngineStream::Ready() const {
    return run_->ready;
}
std::int32_t EngineStream::SampleCount() const {
    return run_->bus.header.SampleCount;
}
int EngineStream::DumpCount() const {
    return run_->dumpCount;
}
int EngineStream::DumpModule(int dump) const {
    return run_->dumpModules[dump];
}
int EngineStream::ProbeCount() const {
    return static_cast<int>(run_->probes.size());
}
std::int64_t EngineStream::Position() const {
    return run_->position;
}

bool EngineStream::Prepare(std::string_view description, const StreamOptions& options) {
    // A fresh run, not value-initialised: the sample files' buffers stay untouched but for
    // the part a pass uses.
    run_.reset(new Run);
    Run& run = *run_;
    auto fail = [&](std::string why) {
        run.error = std::move(why);
        return false;
    };
    for (const Probe& probe : options.probes) {
        if (probe.module < 0 || probe.module >= MaxModules || probe.output < 0 || probe.output > 1)
            return fail("probe on module " + std::to_string(probe.module) + " output " +
                        std::to_string(probe.output) + ": there is no such output");
    }
    run.probes = options.probes;
    run.keyed = options.keyed;
    run.referenceKey = options.referenceKey;

    // The steps of SetUpRun, with the modules kept aside as made before the connections.
    RunSetUp& setUp = run.setUp;
    RunSetUp::MakeTables();
    StringTextSource source(description);
    if (!setUp.Read(source) || !setUp.ConnectionsRead()) return fail(setUp.Error());
    for (int i = 0; i < setUp.ModuleCount(); ++i) {
        if (setUp.Entry(i).typeCode != FileDumpType) continue;
        run.files[i].OpenInMemory();
        run.dumpModules[run.dumpCount++] = i;
    }
    if (!setUp.MakeModules()) return fail(setUp.Error());
    setUp.StartFeedback();
    std::memcpy(run.madeModules, run.bus.ModuleTable, sizeof run.madeModules);
    std::memcpy(run.madeStates, run.bus.States, sizeof run.madeStates);
    run.read = setUp.Connections();
    for (const KeyedInput& keyed : run.keyed) {
        const bool set = keyed.module >= 0 && keyed.module < setUp.ModuleCount() &&
                         keyed.input >= 0 && keyed.input < InputsPerModule &&
                         run.read.input[keyed.module][keyed.input].isConstant;
        if (!set)
            return fail("input " + std::to_string(keyed.input) + " of module " +
                        std::to_string(keyed.module) + " is not a set level");
    }
    if (!setUp.Connect()) return fail(setUp.Error());

    // Room for a weight table for every filter whose resonance is a set level: the most any
    // key can ask for, whatever the levels.
    int tabled = 0;
    for (int i = 0; i < setUp.ModuleCount(); ++i)
        if (setUp.Entry(i).typeCode == LowPassFilterType && run.read.input[i][4].isConstant)
            ++tabled;
    run.bus.Blocks.weightTables.reserve(static_cast<std::size_t>(tabled) *
                                        FilterCoefficientTables::Levels);
    for (int d = 0; d < run.dumpCount; ++d) {
        SampleFile& file = run.files[run.dumpModules[d]];
        file.Rewind();
        std::memset(file.Reserve(PassLength), 0, 2 * std::size_t{PassLength});
    }
    run.ready = true;
    Reset(run.referenceKey);
    return true;
}

void EngineStream::Reset(int key) {
    Run& run = *run_;
    if (!run.ready) return;
    SignalBus& bus = run.bus;
    std::memcpy(bus.ModuleTable, run.madeModules, sizeof run.madeModules);
    std::memcpy(bus.States, run.madeStates, sizeof run.madeStates);
    InitialiseFeedback(bus);
    for (int d = 0; d < run.dumpCount; ++d) run.files[run.dumpModules[d]].Rewind();
    run.played = run.read;
    const std::int64_t keys = std::int64_t{key} - run.referenceKey;
    for (const KeyedInput& keyed : run.keyed) {
        std::int16_t& value = run.played.input[keyed.module][keyed.input].value;
        std::int64_t level =
            run.read.input[keyed.module][keyed.input].value + keys * keyed.levelsPerKey;
        if (level < -FullScale) level = -FullScale;
        if (level > FullScale) level = FullScale;
        value = static_cast<std::int16_t>(level);
    }
    // The connect step of the set-up, on the levels of the key: the constant table is the
    // same for every description, the rest is made again in place.
    ConnectInputs(bus, run.played);
    run.position = 0;
}

void EngineStream::Render(std::int32_t count, std::int16_t* const* dumps,
                          SignalLevel* const* probes) {
    Run& run = *run_;
    SignalBus& bus = run.bus;
    const int probeCount = static_cast<int>(run.probes.size());
    std::int32_t done = 0;
    while (run.ready && done < count) {
        const std::int32_t n = count - done < PassLength ? count - done : PassLength;
        // Every File dump has room for the pass, so no write can fail.
        if (probeCount == 0) {
            static_cast<void>(RunSampleLoop(bus, 0, n));
        } else {
            // Sample by sample, as the memory render records its probes.
            for (std::int32_t j = 0; j < n; ++j) {
                static_cast<void>(RunSampleLoop(bus, j, j + 1, SampleOrder::OneByOne));
                for (int p = 0; probes != nullptr && p < probeCount; ++p)
                    if (probes[p] != nullptr)
                        probes[p][done + j] =
                            bus.OutputTable[run.probes[p].module][run.probes[p].output];
            }
        }
        for (int d = 0; d < run.dumpCount; ++d) {
            SampleFile& file = run.files[run.dumpModules[d]];
            const unsigned char* bytes = file.Buffered();
            if (dumps != nullptr && dumps[d] != nullptr) {
                std::int16_t* out = dumps[d] + done;
                for (std::int32_t j = 0; j < n; ++j)
                    out[j] = static_cast<std::int16_t>(
                        static_cast<std::uint16_t>(bytes[2 * j] | bytes[2 * j + 1] << 8));
            }
            file.Rewind();
        }
        done += n;
        run.position += n;
    }
}

}  // namespace corvane

// Rendering into memory: the description set up as the program sets it up, the same sample
// loop, File dumps writing into buffers sized for the whole render.
#include "memory_render.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "file_dump.h"
#include "run_setup.h"
#include "signal_bus.h"

namespace corvane {

namespace {

// How often a long render looks at the cancel flag: often enough that a superseded preview
// stops within a millisecond or so, seldom enough to cost nothing.
constexpr std::int32_t CancelCheckInterval = 4096;

struct MemoryFile {
    std::vector<unsigned char> bytes;
    int module = 0;
};

// One render's storage, too large for a thread's stack.
struct Run {
    SignalBus bus;
    SampleFile files[MaxModules];
    RunSetUp setUp{bus, files};
    std::vector<MemoryFile> memory;
};

std::int16_t SampleAt(const unsigned char* bytes) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
}

// Whether the filter's last tick had to limit its output to the signal range: its output
// value, limited as the stored ones are and truncated, lies beyond ±12000.
bool FilterLimitedOutput(const FilterState& state) {
    const auto level = static_cast<std::int32_t>(LimitFilterValueBranchless(state.y0));
    return level > FullScale || level < -FullScale;
}

// A File dump whose audio input is a low-pass filter's main output, and that filter.
struct LimitWatch {
    int dump = 0;    // index into the render's dumps
    int module = 0;  // the dump's module
    int filter = 0;
};

std::vector<LimitWatch> WatchedDumps(const Run& run) {
    std::vector<LimitWatch> watches;
    const SignalBus& bus = run.bus;
    for (int d = 0; d < int(run.memory.size()); ++d)
        for (int f = 0; f < bus.header.ModuleCount; ++f)
            if (bus.ModuleTable[f].typeCode == LowPassFilterType &&
                bus.InputTable[run.memory[d].module][0] == &bus.OutputTable[f][0])
                watches.push_back({d, run.memory[d].module, f});
    return watches;
}

// What a counting render counts: the watched dumps and, by dump, the samples limited.
struct LimitCount {
    std::vector<LimitWatch> watches;
    std::array<std::int64_t, MaxModules> limited{};
    std::array<bool, MaxModules> before{};  // each filter's flag, a sample earlier

    // After sample j: a dump records the filter's output of the same sample when the filter
    // runs first, of the sample before when it runs after the dump.
    void Count(const SignalBus& bus) {
        for (const LimitWatch& watch : watches) {
            const bool now = FilterLimitedOutput(bus.States[watch.filter].filter);
            if (watch.filter < watch.module ? now : before[watch.filter]) ++limited[watch.dump];
        }
        for (const LimitWatch& watch : watches)
            before[watch.filter] = FilterLimitedOutput(bus.States[watch.filter].filter);
    }
};

std::string ProbeProblem(const std::vector<Probe>& probes) {
    for (const Probe& probe : probes) {
        if (probe.module < 0 || probe.module >= MaxModules || probe.output < 0 || probe.output > 1)
            return "probe on module " + std::to_string(probe.module) + " output " +
                   std::to_string(probe.output) + ": there is no such output";
    }
    return {};
}

// The claim of a render into memory: each File dump writes into a buffer that holds its header
// and `room` samples, so that no write can fail or allocate while the loop runs.
bool ClaimMemoryFiles(Run& run, std::int32_t room) {
    RunSetUp& setUp = run.setUp;
    run.memory.reserve(MaxModules);
    for (int i = 0; i < setUp.ModuleCount(); ++i) {
        const ModuleEntry& entry = setUp.Entry(i);
        if (entry.typeCode != FileDumpType) continue;
        MemoryFile& file = run.memory.emplace_back();
        file.module = i;
        const std::size_t headerBytes = entry.format == 0 ? WavHeaderSize : 0;
        file.bytes.resize(headerBytes + 2 * static_cast<std::size_t>(room) + 1);
        if (!setUp.File(i).OpenStream(fmemopen(file.bytes.data(), file.bytes.size(), "wb")))
            return setUp.Fail(("no memory for the samples of module " + std::to_string(i)).c_str());
    }
    return true;
}

// Runs the loop up to toRender samples, recording the probes' outputs and, with counts, the
// limited samples; the samples done. False in `written` when a File dump's sample could not be
// written.
std::int32_t RunLoop(Run& run, std::int32_t toRender, const MemoryRenderOptions& options,
                     MemoryRender& result, bool& written, LimitCount* counts) {
    SignalBus& bus = run.bus;
    result.probes.assign(options.probes.size(), std::vector<SignalLevel>(toRender));
    written = true;
    std::int32_t done = 0;
    while (done < toRender && written) {
        if (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            break;
        }
        const std::int32_t stop =
            toRender - done > CancelCheckInterval ? done + CancelCheckInterval : toRender;
        if (options.probes.empty() && counts == nullptr) {
            written = RunSampleLoop(bus, done, stop);
        } else {
            // Sample by sample, which gives the same values as the block-wise loop, so that
            // every output and state can be read after every sample.
            for (std::int32_t j = done; j < stop && written; ++j) {
                written = RunSampleLoop(bus, j, j + 1, SampleOrder::OneByOne);
                for (std::size_t p = 0; p < options.probes.size(); ++p)
                    result.probes[p][j] =
                        bus.OutputTable[options.probes[p].module][options.probes[p].output];
                if (counts != nullptr) counts->Count(bus);
            }
        }
        done = stop;
    }
    for (auto& probe : result.probes) probe.resize(done);
    return done;
}

// Each File dump's samples, from its buffer.
void CollectDumps(const Run& run, std::int32_t done, MemoryRender& result) {
    for (const MemoryFile& file : run.memory) {
        MemoryRender::Dump& dump = result.dumps.emplace_back();
        const ModuleEntry& entry = run.setUp.Entry(file.module);
        dump.module = file.module;
        dump.format = entry.format;
        dump.path = entry.path;
        const std::size_t headerBytes = entry.format == 0 ? WavHeaderSize : 0;
        dump.samples.resize(static_cast<std::size_t>(done));
        for (std::int32_t j = 0; j < done; ++j)
            dump.samples[j] = SampleAt(file.bytes.data() + headerBytes + 2 * j);
    }
}

// Renders; with counting, sample by sample, counting each dump's limited samples. watches
// receives the dumps a filter feeds.
MemoryRender RenderOnce(std::string_view description, const MemoryRenderOptions& options,
                        bool counting, std::vector<LimitWatch>& watches) {
    MemoryRender result;
    result.error = ProbeProblem(options.probes);
    if (!result.error.empty()) return result;

    auto run = std::make_unique<Run>();
    std::int32_t toRender = 0;
    StringTextSource source(description);
    auto claim = [&](RunSetUp&) {
        const std::int32_t count = run->bus.header.SampleCount;
        result.sampleCount = count;
        toRender =
            options.sampleLimit >= 0 && options.sampleLimit < count ? options.sampleLimit : count;
        const std::int32_t room =
            options.dumpRoom >= 0 && options.dumpRoom < toRender ? options.dumpRoom : toRender;
        return ClaimMemoryFiles(*run, room);
    };
    if (!SetUpRun(run->setUp, source, claim)) {
        result.error = run->setUp.Error();
        return result;
    }

    LimitCount counts;
    counts.watches = watches = WatchedDumps(*run);
    bool written = true;
    const std::int32_t done =
        RunLoop(*run, toRender, options, result, written, counting ? &counts : nullptr);
    result.rendered = done;
    bool collected = true;
    for (const MemoryFile& file : run->memory)
        collected = run->files[file.module].Close() && collected;
    if (!written || !collected) {
        result.error = "Could not write data to sample output file";
        return result;
    }
    CollectDumps(*run, done, result);
    for (std::size_t d = 0; d < result.dumps.size(); ++d)
        result.dumps[d].limited = counts.limited[d];
    result.ok = true;
    return result;
}

}  // namespace

MemoryRender RenderToMemory(std::string_view description, const MemoryRenderOptions& options) {
    std::vector<LimitWatch> watches;
    MemoryRender result = RenderOnce(description, options, false, watches);
    if (!options.countLimited || !result.ok || result.cancelled) return result;
    // Limited samples are at full scale, but so are levels that merely reach it (a filter
    // settles on exactly 12000 under a steady 12000): only where a filter feeds a dump that
    // holds samples at full scale is a second, slower run needed to tell them apart.
    bool worth = false;
    for (const LimitWatch& watch : watches)
        for (std::int16_t sample : result.dumps[watch.dump].samples)
            worth = worth || sample == 32767 || sample == -32767;
    if (!worth) return result;
    MemoryRenderOptions counting;
    counting.sampleLimit = result.rendered;
    counting.cancel = options.cancel;
    counting.dumpRoom = options.dumpRoom;
    std::vector<LimitWatch> again;
    const MemoryRender counted = RenderOnce(description, counting, true, again);
    if (!counted.ok || counted.cancelled) {
        result.cancelled = true;
        return result;
    }
    for (std::size_t d = 0; d < result.dumps.size(); ++d)
        result.dumps[d].limited = counted.dumps[d].limited;
    return result;
}

}  // namespace corvane

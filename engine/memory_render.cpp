// Rendering into memory: the description set up as the program sets it up, the same sample
// loop, File dumps writing into buffers sized for the whole render.
#include "memory_render.h"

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

// Runs the loop up to toRender samples, recording the probes' outputs; the samples done.
// False in `written` when a File dump's sample could not be written.
std::int32_t RunLoop(Run& run, std::int32_t toRender, const MemoryRenderOptions& options,
                     MemoryRender& result, bool& written) {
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
        if (options.probes.empty()) {
            written = RunSampleLoop(bus, done, stop);
        } else {
            // Sample by sample, which gives the same values as the block-wise loop, so that
            // every output can be read after every sample.
            for (std::int32_t j = done; j < stop && written; ++j) {
                written = RunSampleLoop(bus, j, j + 1, SampleOrder::OneByOne);
                for (std::size_t p = 0; p < options.probes.size(); ++p)
                    result.probes[p][j] =
                        bus.OutputTable[options.probes[p].module][options.probes[p].output];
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

}  // namespace

MemoryRender RenderToMemory(std::string_view description, const MemoryRenderOptions& options) {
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

    bool written = true;
    const std::int32_t done = RunLoop(*run, toRender, options, result, written);
    result.rendered = done;
    bool collected = true;
    for (const MemoryFile& file : run->memory)
        collected = run->files[file.module].Close() && collected;
    if (!written || !collected) {
        result.error = "Could not write data to sample output file";
        return result;
    }
    CollectDumps(*run, done, result);
    result.ok = true;
    return result;
}

}  // namespace corvane

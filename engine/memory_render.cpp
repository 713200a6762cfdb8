// Rendering into memory: the description read as the program reads it, the same sample loop,
// File dumps writing into buffers sized for the whole render.
#include "memory_render.h"

#include <array>
#include <cstdio>
#include <memory>
#include <mutex>

#include "description_reader.h"
#include "file_dump.h"
#include "lowpass_filter.h"
#include "signal_bus.h"
#include "wave_tables.h"

namespace corvane {

namespace {

// The shared tables, made once before any render can read them, so that renders on several
// threads only ever read them.
void MakeSharedTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        BuildWaveTables();
        BuildLevelSampleBytes();
        FilterState unused;
        FilterInit(unused);  // makes the filter's coefficient tables
    });
}

class CollectingSink final : public ModuleSink {
  public:
    explicit CollectingSink(std::vector<ModuleEntry>& entries) : entries_(entries) {}
    void CreateModule(int, const ModuleEntry& entry, const RunHeader&) override {
        entries_.push_back(entry);
    }

  private:
    std::vector<ModuleEntry>& entries_;
};

// How often a long render looks at the cancel flag: often enough that a superseded preview
// stops within a millisecond or so, seldom enough to cost nothing.
constexpr std::int32_t CancelCheckInterval = 4096;

struct MemoryFile {
    std::vector<unsigned char> bytes;
    int module = 0;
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

// Renders; with countLimited, sample by sample, reading after every sample whether each
// watched filter limited its output and counting it for the dump where the dump recorded that
// output: in the same sample when the filter runs first, in the next one when it runs after.
MemoryRender RenderOnce(std::string_view description, const MemoryRenderOptions& options,
                        bool countLimited, std::vector<LimitWatch>& watches) {
    MakeSharedTables();
    MemoryRender result;
    for (const Probe& probe : options.probes) {
        if (probe.module < 0 || probe.module >= MaxModules || probe.output < 0 ||
            probe.output > 1) {
            result.error = "probe on module " + std::to_string(probe.module) + " output " +
                           std::to_string(probe.output) + ": there is no such output";
            return result;
        }
    }

    auto bus = std::make_unique<SignalBus>();
    auto connections = std::make_unique<ConnectionSpecs>();
    auto files = std::make_unique<std::array<SampleFile, MaxModules>>();
    std::vector<ModuleEntry> entries;
    entries.reserve(MaxModules);
    StringTextSource source(description);
    DescriptionReader reader(source);
    CollectingSink sink(entries);
    if (!reader.ReadModuleSection(bus->header, sink) ||
        !reader.ReadConnectionSection(bus->header, *connections)) {
        result.error = reader.Error();
        return result;
    }
    const RunHeader& header = bus->header;
    result.sampleCount = header.SampleCount;
    const std::int32_t toRender =
        options.sampleLimit >= 0 && options.sampleLimit < header.SampleCount ? options.sampleLimit
                                                                             : header.SampleCount;

    // Each File dump writes into a buffer that holds its header and every sample to come, so
    // that no write can fail or allocate while the loop runs.
    std::vector<MemoryFile> memory;
    memory.reserve(MaxModules);
    for (int i = 0; i < header.ModuleCount; ++i) {
        if (entries[i].typeCode != FileDumpType) continue;
        MemoryFile& file = memory.emplace_back();
        file.module = i;
        const std::size_t headerBytes = entries[i].format == 0 ? WavHeaderSize : 0;
        file.bytes.resize(headerBytes + 2 * static_cast<std::size_t>(toRender) + 1);
        if (!(*files)[i].OpenStream(fmemopen(file.bytes.data(), file.bytes.size(), "wb"))) {
            result.error = "no memory for the samples of module " + std::to_string(i);
            return result;
        }
    }
    for (int i = 0; i < header.ModuleCount; ++i)
        CreateModuleOnBus(*bus, i, entries[i], header, (*files)[i]);
    FillConstantTable(*bus);
    InitialiseFeedback(*bus);
    ConnectInputs(*bus, *connections);
    for (int d = 0; d < int(memory.size()); ++d)
        for (int f = 0; f < header.ModuleCount; ++f)
            if (bus->ModuleTable[f].typeCode == LowPassFilterType &&
                bus->InputTable[memory[d].module][0] == &bus->OutputTable[f][0])
                watches.push_back({d, memory[d].module, f});
    std::array<std::int64_t, MaxModules> limited{};
    std::array<bool, MaxModules> limitedBefore{};  // each filter's, a sample earlier

    result.probes.assign(options.probes.size(), std::vector<SignalLevel>(toRender));
    std::int32_t done = 0;
    while (done < toRender) {
        if (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            break;
        }
        const std::int32_t stop =
            toRender - done > CancelCheckInterval ? done + CancelCheckInterval : toRender;
        if (options.probes.empty() && !countLimited) {
            RunSampleLoop(*bus, done, stop);
        } else {
            // Sample by sample, which gives the same values as the block-wise loop, so that
            // every output and state can be read after every sample.
            for (std::int32_t j = done; j < stop; ++j) {
                RunSampleLoop(*bus, j, j + 1, SampleOrder::OneByOne);
                for (std::size_t p = 0; p < options.probes.size(); ++p)
                    result.probes[p][j] =
                        bus->OutputTable[options.probes[p].module][options.probes[p].output];
                if (!countLimited) continue;
                for (const LimitWatch& watch : watches) {
                    const bool now = FilterLimitedOutput(bus->States[watch.filter].filter);
                    if (watch.filter < watch.module ? now : limitedBefore[watch.filter])
                        ++limited[watch.dump];
                }
                for (const LimitWatch& watch : watches)
                    limitedBefore[watch.filter] =
                        FilterLimitedOutput(bus->States[watch.filter].filter);
            }
        }
        done = stop;
    }
    result.rendered = done;
    for (auto& probe : result.probes) probe.resize(done);

    bool collected = true;
    for (const MemoryFile& file : memory) collected = (*files)[file.module].Close() && collected;
    if (!collected) {
        result.error = "the samples could not all be collected";
        return result;
    }
    for (const MemoryFile& file : memory) {
        MemoryRender::Dump& dump = result.dumps.emplace_back();
        const ModuleEntry& entry = entries[file.module];
        dump.module = file.module;
        dump.format = entry.format;
        dump.path = entry.path;
        const std::size_t headerBytes = entry.format == 0 ? WavHeaderSize : 0;
        dump.samples.resize(static_cast<std::size_t>(done));
        for (std::int32_t j = 0; j < done; ++j)
            dump.samples[j] = SampleAt(file.bytes.data() + headerBytes + 2 * j);
        dump.limited = limited[result.dumps.size() - 1];
    }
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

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

}  // namespace

MemoryRender RenderToMemory(std::string_view description, const MemoryRenderOptions& options) {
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

    result.probes.assign(options.probes.size(), std::vector<SignalLevel>(toRender));
    std::int32_t done = 0;
    while (done < toRender) {
        if (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            break;
        }
        const std::int32_t stop =
            toRender - done > CancelCheckInterval ? done + CancelCheckInterval : toRender;
        if (options.probes.empty()) {
            RunSampleLoop(*bus, done, stop);
        } else {
            // Sample by sample, which gives the same values as the block-wise loop, so that
            // every output can be read after every sample.
            for (std::int32_t j = done; j < stop; ++j) {
                RunSampleLoop(*bus, j, j + 1, SampleOrder::OneByOne);
                for (std::size_t p = 0; p < options.probes.size(); ++p)
                    result.probes[p][j] =
                        bus->OutputTable[options.probes[p].module][options.probes[p].output];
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
    }
    result.ok = true;
    return result;
}

}  // namespace corvane

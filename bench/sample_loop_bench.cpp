// Sample-loop throughput: a lone sine into a File dump, and a dense ten-module patch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>
#include <iterator>
#include <memory>
#include <string>

#include "description_reader.h"
#include "signal_bus.h"
#include "wave_tables.h"

namespace corvane {

std::string PatchFolder;

namespace {

std::string ReadPatch(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct LoadedPatch {
    std::unique_ptr<SignalBus> bus = std::make_unique<SignalBus>();
    std::unique_ptr<SampleFile[]> files{new SampleFile[MaxModules]};

    explicit LoadedPatch(const std::string& text) {
        struct Sink final : ModuleSink {
            LoadedPatch& patch;
            explicit Sink(LoadedPatch& p) : patch(p) {}
            void CreateModule(int i, const ModuleEntry& e, const RunHeader& h) override {
                CreateModuleOnBus(*patch.bus, i, e, h, patch.files[i]);
            }
        } sink{*this};
        BuildWaveTables();
        StringTextSource source(text);
        DescriptionReader reader(source);
        auto connections = std::make_unique<ConnectionSpecs>();
        if (!reader.ReadModuleSection(bus->header, sink)) throw std::runtime_error(reader.Error());
        FillConstantTable(*bus);
        InitialiseFeedback(*bus);
        if (!reader.ReadConnectionSection(bus->header, *connections))
            throw std::runtime_error(reader.Error());
        ConnectInputs(*bus, *connections);
    }
};

void RenderPatch(benchmark::State& state, const std::string& path) {
    LoadedPatch patch(ReadPatch(path));
    constexpr std::int32_t Block = 44100;  // one second of audio per iteration
    std::int32_t position = 0;
    for (auto _ : state) {
        RunSampleLoop(*patch.bus, position, position + Block);
        position = (position + Block) % 1000000000;
    }
    const double samples = static_cast<double>(state.iterations()) * Block;
    state.counters["samples_per_second"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
    state.counters["realtime_factor"] =
        benchmark::Counter(samples / 44100.0, benchmark::Counter::kIsRate);
}

}  // namespace
}  // namespace corvane

// Every description in the patches folder (or in CORVANE_BENCH_PATCHES_DIR) is one benchmark.
int main(int argc, char** argv) {
    const char* override = std::getenv("CORVANE_BENCH_PATCHES_DIR");
    corvane::PatchFolder = override != nullptr ? override : CORVANE_BENCH_PATCHES;
    std::vector<std::filesystem::path> patches;
    for (const auto& item : std::filesystem::directory_iterator(corvane::PatchFolder))
        if (item.path().extension() == ".txt") patches.push_back(item.path());
    std::sort(patches.begin(), patches.end());
    for (const auto& path : patches) {
        benchmark::RegisterBenchmark(path.stem().c_str(), [path](benchmark::State& state) {
            corvane::RenderPatch(state, path.string());
        })->Unit(benchmark::kMillisecond)->MinTime(2.0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

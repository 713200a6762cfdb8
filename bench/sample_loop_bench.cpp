// Sample-loop throughput: a lone sine into a File dump, and a dense ten-module patch; and a
// stream's note-on, started over at a key and its first block rendered.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine_stream.h"
#include "patch_runner.h"

namespace corvane {

std::string PatchFolder;

std::string ReadPatch(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

namespace {

void RenderPatch(benchmark::State& state, const std::string& path) {
    testing::PatchRunner patch;
    if (!patch.Load(ReadPatch(path))) {
        state.SkipWithError(patch.error().c_str());
        return;
    }
    constexpr std::int32_t Block = 44100;  // one second of audio per iteration
    std::int32_t position = 0;
    for (auto _ : state) {
        patch.Run(position, position + Block, SampleOrder::Blockwise);
        position = (position + Block) % 1000000000;
    }
    const double samples = static_cast<double>(state.iterations()) * Block;
    state.counters["samples_per_second"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
    state.counters["realtime_factor"] =
        benchmark::Counter(samples / 44100.0, benchmark::Counter::kIsRate);
}

// What a note-on costs a voice on the audio thread: its stream started over at another key
// (every pitch input of the patch that holds a set level following it), then the first 128
// samples, an audio period, rendered.
void StreamNoteOn(benchmark::State& state, const std::string& path) {
    const std::string text = ReadPatch(path);
    StreamOptions options;
    for (int m = 0; m < MaxModules; ++m)
        for (int k = 0; k < 3; ++k) options.keyed.push_back({m, k, 100});
    EngineStream stream;
    // The keyed inputs the patch wires are left out, each as the stream names it.
    while (!stream.Prepare(text, options)) {
        const std::string error = stream.Error();
        const auto removed = std::erase_if(options.keyed, [&](const KeyedInput& keyed) {
            return error == "input " + std::to_string(keyed.input) + " of module " +
                                std::to_string(keyed.module) + " is not a set level";
        });
        if (removed == 0) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    constexpr std::int32_t Period = 128;
    std::vector<std::vector<std::int16_t>> dumps(MaxModules, std::vector<std::int16_t>(Period));
    std::int16_t* rows[MaxModules];
    for (int d = 0; d < MaxModules; ++d) rows[d] = dumps[d].data();
    int key = 40;
    for (auto _ : state) {
        stream.Reset(key);
        stream.Render(Period, rows);
        benchmark::DoNotOptimize(rows[0][Period - 1]);
        key = key == 80 ? 40 : key + 1;
    }
}

}  // namespace
}  // namespace corvane

// Every description in the patches folder (or in CORVANE_BENCH_PATCHES_DIR) is one benchmark.
// With --plan FILE…, prints in words how the block-wise loop runs each description instead.
int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--plan") {
        int status = 0;
        for (int a = 2; a < argc; ++a) {
            corvane::testing::PatchRunner patch;
            std::printf("%s:\n", argv[a]);
            if (patch.Load(corvane::ReadPatch(argv[a]))) {
                std::printf("%s", corvane::DescribePlan(patch.bus()).c_str());
            } else {
                std::printf("  %s\n", patch.error().c_str());
                status = 1;
            }
        }
        return status;
    }
    const char* override = std::getenv("CORVANE_BENCH_PATCHES_DIR");
    corvane::PatchFolder = override != nullptr ? override : CORVANE_BENCH_PATCHES;
    std::vector<std::filesystem::path> patches;
    for (const auto& item : std::filesystem::directory_iterator(corvane::PatchFolder))
        if (item.path().extension() == ".txt") patches.push_back(item.path());
    std::sort(patches.begin(), patches.end());
    for (const auto& path : patches) {
        benchmark::RegisterBenchmark(
            path.stem().c_str(),
            [path](benchmark::State& state) { corvane::RenderPatch(state, path.string()); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        benchmark::RegisterBenchmark(
            (path.stem().string() + "/note-on").c_str(),
            [path](benchmark::State& state) { corvane::StreamNoteOn(state, path.string()); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

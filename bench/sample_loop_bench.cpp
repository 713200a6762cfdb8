// Sample-loop throughput: a lone sine into a File dump, and a dense ten-module patch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

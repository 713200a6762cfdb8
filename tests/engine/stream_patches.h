// Test helper: streams rendered in pieces of random sizes, and descriptions edited input by input.
#pragma once

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine_stream.h"

namespace corvane::testing {

// A piece's size: often one that has caught faults (a single sample, primes about the block
// and pass lengths, the largest), else any up to 8192.
inline std::int32_t PieceSize(std::mt19937& random) {
    static constexpr std::int32_t sizes[] = {1, 2, 3, 7, 31, 127, 251, 257, 1021, 4093, 4099, 8192};
    std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(std::size(sizes)) - 1);
    const int k = pick(random);
    if (k < static_cast<int>(std::size(sizes))) return sizes[k];
    return std::uniform_int_distribution<std::int32_t>(1, 8192)(random);
}

struct StreamedSamples {
    std::vector<std::vector<std::int16_t>> dumps;
    std::vector<std::vector<SignalLevel>> probes;
};

// The next total samples of the stream, in pieces of random sizes.
inline StreamedSamples RenderInPieces(EngineStream& stream, std::int32_t total,
                                      std::mt19937& random) {
    StreamedSamples samples;
    samples.dumps.assign(stream.DumpCount(), std::vector<std::int16_t>(total));
    samples.probes.assign(stream.ProbeCount(), std::vector<SignalLevel>(total));
    std::vector<std::int16_t*> dumps(samples.dumps.size());
    std::vector<SignalLevel*> probes(samples.probes.size());
    for (std::int32_t done = 0; done < total;) {
        const std::int32_t n = std::min(PieceSize(random), total - done);
        for (std::size_t d = 0; d < dumps.size(); ++d) dumps[d] = samples.dumps[d].data() + done;
        for (std::size_t p = 0; p < probes.size(); ++p) probes[p] = samples.probes[p].data() + done;
        stream.Render(n, dumps.data(), probes.data());
        done += n;
    }
    return samples;
}

// Two filters feeding each other's cut-off, sharing one weight table at the reference key; their
// resonances follow the key apart, so that each key asks for tables of its own (two where there
// was one). The oscillator they filter follows the key, and the sync of another one reaches the
// trigger level at the higher keys, which stops it being steady.
inline std::string KeyedFilterPairText() {
    return "3000 5\n1 0 1\n5\n5\n1 3 0\n16 1 D\n"
           "1 3000 1 0 1 0 1 6000 1 0\n"
           "0 0 0 0 2 0 1 0 1 0 1 5000\n"
           "0 1 0 0 1 0 1 0 1 0 1 5000\n"
           "1 5000 1 0 1 0 1 6000 1 11000\n"
           "0 2 0 1 0 1 0 1 0 1 0\n";
}
inline StreamOptions KeyedFilterPairOptions() {
    StreamOptions options;
    options.keyed = {{1, 4, 37}, {2, 4, -50}, {3, 4, 100}, {0, 0, 100}};
    return options;
}

// A description as random_patch.h writes it, a line a module: the header, the module lines,
// and each module's five input specifiers ("1 level" or "0 module output").
struct PatchLines {
    std::string header;
    std::vector<std::string> modules;
    std::vector<std::vector<std::string>> inputs;

    static PatchLines Of(const std::string& text) {
        std::istringstream in(text);
        PatchLines lines;
        std::getline(in, lines.header);
        std::istringstream header(lines.header);
        int samples = 0, count = 0;
        header >> samples >> count;
        lines.modules.resize(count);
        for (std::string& module : lines.modules) std::getline(in, module);
        lines.inputs.resize(count);
        for (auto& moduleInputs : lines.inputs) {
            std::string line;
            std::getline(in, line);
            std::istringstream words(line);
            for (int k = 0; k < 5; ++k) {
                std::string kind, a, b;
                words >> kind >> a;
                if (kind == "0") words >> b;
                moduleInputs.push_back(kind == "0" ? kind + " " + a + " " + b : kind + " " + a);
            }
        }
        return lines;
    }

    int ModuleCount() const { return static_cast<int>(modules.size()); }
    bool IsSet(int module, int input) const { return inputs[module][input].rfind("1 ", 0) == 0; }
    int Level(int module, int input) const { return std::stoi(inputs[module][input].substr(2)); }
    void SetLevel(int module, int input, int level) {
        inputs[module][input] = "1 " + std::to_string(level);
    }
    void SetSampleCount(std::int32_t samples) {
        header = std::to_string(samples) + " " + std::to_string(modules.size());
    }

    std::string Text() const {
        std::string text = header + "\n";
        for (const std::string& module : modules) text += module + "\n";
        for (const auto& moduleInputs : inputs) {
            for (const std::string& input : moduleInputs) text += input + " ";
            text += "\n";
        }
        return text;
    }
};

}  // namespace corvane::testing

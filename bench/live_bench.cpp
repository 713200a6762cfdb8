// Live playing's targets: a note-on to its first sample handed to the audio device under 10 ms
// at a 128-sample buffer, for a ten-module patch; and 16 voices of the dense patch held without
// an underrun, with the headroom reported as a share of the audio period.
//
// The device is a thread that asks for a block every period, as a sound server's callback does
// (its own buffering, one or two periods more on the way to the speaker, is the server's). The
// note-on comes from another thread at a random moment, as a key press does.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "editor/live/key_sounds.h"
#include "editor/live/live_synth.h"
#include "editor/model/catalogue.h"
#include "editor/preview/preview_render.h"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPeriod = 128;
constexpr double kPeriodMs = 1000.0 * kPeriod / 44100;

// The dense patch of bench/patches as cells: three oscillators (one synced and pulse-width
// modulated), two envelopes, three low-passes, two File dumps: ten modules.
Patch DensePatch() {
    Patch cells = EmptyPatch();
    PlaceModule(cells, 0, kEnvelopeGenerator);
    cells[0].Params[kEnvStepCount] = 2;
    cells[0].Params[kEnvFirstTime] = 5000;
    cells[0].Params[kEnvFirstTime + 1] = 5000;
    cells[0].Params[kEnvStartLevel + 1] = 12000;
    PlaceModule(cells, 5, kOscillator);
    PlaceModule(cells, 1, kOscillator);
    cells[1].Params[kOscWaveform] = 3;
    cells[1].InputSource[2] = {5, 2};
    cells[1].InputSource[3] = {0, 1};
    PlaceModule(cells, 6, kOscillator);
    cells[6].Params[kOscWaveform] = 2;
    PlaceModule(cells, 2, kLowPassFilter);
    cells[2].InputSource[1] = {1, 1};
    cells[2].InputSource[2] = {0, 1};
    PlaceModule(cells, 7, kLowPassFilter);
    cells[7].InputSource[1] = {6, 1};
    PlaceModule(cells, 4, kEnvelopeGenerator);
    cells[4].Params[kEnvStepCount] = 1;
    cells[4].Params[kEnvFirstTime] = 3000;
    PlaceModule(cells, 9, kLowPassFilter);
    cells[9].InputSource[1] = {7, 1};
    cells[9].InputSource[2] = {4, 1};
    PlaceModule(cells, 3, kFileDump);
    cells[3].SampleFileName = "A.WAV";
    cells[3].InputSource[1] = {2, 1};
    PlaceModule(cells, 8, kFileDump);
    cells[8].SampleFileName = "B.WAV";
    cells[8].InputSource[1] = {9, 1};
    return cells;
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::size_t(share * double(values.size() - 1))];
}

}  // namespace

int main() {
    const Patch cells = DensePatch();
    int modules = 0;
    for (const CellRecord& cell : cells) modules += cell.IsOccupied();
    std::vector<live::KeyLength> keys;
    for (int key = 36; key < 84; ++key) keys.push_back({key, 2 * 44100});
    std::string why;
    const auto prepareStart = Clock::now();
    auto sounds = live::RenderKeySounds(cells, keys, why);
    const double prepareMs =
        std::chrono::duration<double, std::milli>(Clock::now() - prepareStart).count();
    if (!sounds) {
        std::fprintf(stderr, "live_bench: %s\n", why.c_str());
        return 1;
    }
    std::printf("%d-module patch, %zu keys of 2 s prepared in %.0f ms\n", modules, keys.size(),
                prepareMs);

    // Note-on to first sample: the device thread renders a block every period.
    live::LiveSynth synth;
    synth.SendSounds(sounds);
    std::atomic<bool> running{true};
    std::atomic<std::int64_t> pressedAt{0}, heardAt{0};
    std::atomic<double> worstRenderMs{0};
    std::thread device([&] {
        std::vector<float> block(kPeriod);
        auto next = Clock::now();
        while (running) {
            const auto start = Clock::now();
            synth.Render(block.data(), kPeriod);
            const auto done = Clock::now();
            const double ms = std::chrono::duration<double, std::milli>(done - start).count();
            worstRenderMs = std::max(worstRenderMs.load(), ms);
            if (pressedAt && !heardAt &&
                std::any_of(block.begin(), block.end(), [](float v) { return v != 0.0f; }))
                heardAt = done.time_since_epoch().count();
            next += std::chrono::microseconds(int(kPeriodMs * 1000));
            std::this_thread::sleep_until(next);
        }
    });
    std::mt19937 random(1);
    std::vector<double> latencies;
    for (int n = 0; n < 60; ++n) {
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(20000, 30000)(random)));
        heardAt = 0;
        const std::uint8_t on[] = {0x90, std::uint8_t(40 + n % 40), 127};
        pressedAt = Clock::now().time_since_epoch().count();
        synth.Play(on, 3);
        while (!heardAt) std::this_thread::yield();
        latencies.push_back(double(heardAt - pressedAt) / 1e6);
        pressedAt = 0;
        const std::uint8_t off[] = {0x80, on[1], 0};
        synth.Play(off, 3);
        synth.Collect(nullptr);
    }
    running = false;
    device.join();
    std::printf(
        "note-on to first sample handed to the device, %d-sample blocks (%.2f ms): "
        "median %.2f ms, 95th percentile %.2f ms, worst %.2f ms (target under 10 ms)\n",
        kPeriod, kPeriodMs, Percentile(latencies, 0.5), Percentile(latencies, 0.95),
        Percentile(latencies, 1.0));

    // Sixteen voices held: the mix's share of each period, and the engine's share were it to
    // render them as they play (its memory render of 16 keys, per period of sound).
    live::LiveSynth held;
    auto heldSounds = live::RenderKeySounds(cells, keys, why);
    held.SendSounds(heldSounds);
    for (int v = 0; v < 16; ++v) {
        const std::uint8_t on[] = {0x90, std::uint8_t(48 + v), 127};
        held.Play(on, 3);
    }
    std::vector<float> block(kPeriod);
    std::vector<double> periods;
    for (int n = 0; n < 600; ++n) {
        const auto start = Clock::now();
        held.Render(block.data(), kPeriod);
        periods.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double mixWorst = Percentile(periods, 1.0);
    std::vector<live::KeyLength> sixteen;
    for (int v = 0; v < 16; ++v) sixteen.push_back({48 + v, 44100});
    const auto engineStart = Clock::now();
    PreviewRequest request;
    request.SampleFileDirectory = "/";
    request.SampleCount = 44100;
    for (const live::KeyLength& key : sixteen) {
        request.Cells = TransposePatch(cells, key.Key).Cells;
        RenderPreview(request, nullptr);
    }
    const double engineMs =
        std::chrono::duration<double, std::milli>(Clock::now() - engineStart).count();
    const double enginePerPeriod = engineMs / (44100.0 / kPeriod);
    std::printf(
        "16 voices of the dense patch, %d-sample period (%.2f ms): mixing takes at worst "
        "%.4f ms, headroom %.1f%% of the period\n",
        kPeriod, kPeriodMs, mixWorst, 100.0 * (1.0 - mixWorst / kPeriodMs));
    std::printf(
        "the engine rendering those 16 voices on one core would take %.4f ms a period: "
        "headroom %.1f%%\n",
        enginePerPeriod, 100.0 * (1.0 - (enginePerPeriod + mixWorst) / kPeriodMs));
    return 0;
}

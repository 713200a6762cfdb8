// The floor of a sine render: a program that only steps a phase, reads a table and writes two
// bytes a sample into a WAV file, with no patch, no bus and no progress.
//   sine_floor OUTPUT.wav [SAMPLES]      (default 26460000, ten minutes at 44100 per second)
// The engine's plain sine render is measured against it (bench/compare.sh).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kTableBits = 12;
constexpr int kTableLength = 1 << kTableBits;
// The engine's sample file buffer (SampleFile::BufferSize): the same write size, so that the
// kernel's share of the two runs is the same and only the loops differ.
constexpr std::size_t kBufferBytes = 262144;

void PutLittle(unsigned char* at, std::uint32_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) at[b] = static_cast<unsigned char>(value >> (8 * b));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sine_floor OUTPUT.wav [SAMPLES]\n");
        return 64;
    }
    const std::uint32_t samples = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 26460000u;
    static std::int16_t table[kTableLength];
    for (int i = 0; i < kTableLength; ++i)
        table[i] =
            static_cast<std::int16_t>(std::lround(32767 * std::sin(2 * M_PI * i / kTableLength)));

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::setvbuf(out, nullptr, _IONBF, 0);  // the loop's own buffer is the only one
    static unsigned char buffer[kBufferBytes];
    unsigned char* header = buffer;
    std::uint32_t dataBytes = 2 * samples;
    PutLittle(header, 0x46464952, 4);  // "RIFF"
    PutLittle(header + 4, dataBytes + 36, 4);
    PutLittle(header + 8, 0x45564157, 4);   // "WAVE"
    PutLittle(header + 12, 0x20746D66, 4);  // "fmt "
    PutLittle(header + 16, 16, 4);
    PutLittle(header + 20, 1, 2);  // PCM
    PutLittle(header + 22, 1, 2);  // mono
    PutLittle(header + 24, 44100, 4);
    PutLittle(header + 28, 88200, 4);
    PutLittle(header + 32, 2, 2);
    PutLittle(header + 34, 16, 2);
    PutLittle(header + 36, 0x61746164, 4);  // "data"
    PutLittle(header + 40, dataBytes, 4);
    std::size_t used = 44;

    // 440 Hz as a 32-bit phase step.
    const std::uint32_t step = static_cast<std::uint32_t>(440.0 / 44100.0 * 4294967296.0);
    std::uint32_t phase = 0;
    for (std::uint32_t j = 0; j < samples; ++j) {
        const auto sample = static_cast<std::uint16_t>(table[phase >> (32 - kTableBits)]);
        phase += step;
        buffer[used] = static_cast<unsigned char>(sample);
        buffer[used + 1] = static_cast<unsigned char>(sample >> 8);
        used += 2;
        if (used + 2 > kBufferBytes) {
            if (std::fwrite(buffer, 1, used, out) != used) return 4;
            used = 0;
        }
    }
    if (std::fwrite(buffer, 1, used, out) != used || std::fclose(out) != 0) return 4;
    return 0;
}

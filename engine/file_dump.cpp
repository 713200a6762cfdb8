// File dump set-up, sample-byte table and close, each failure returned to the caller.
#include "file_dump.h"

#include <cerrno>
#include <initializer_list>

namespace corvane {

namespace {

void PutLittleEndian32(unsigned char* out, std::uint32_t value) {
    out[0] = static_cast<unsigned char>(value % 256);
    out[1] = static_cast<unsigned char>(value / 256 % 256);
    out[2] = static_cast<unsigned char>(value / 65536 % 256);
    out[3] = static_cast<unsigned char>(value / 16777216 % 256);
}

}  // namespace

namespace {

constexpr std::array<SampleBytes, 65536> MakeLevelSampleBytes() {
    std::array<SampleBytes, 65536> table{};
    for (int bits = 0; bits < 65536; ++bits) {
        const auto sample =
            static_cast<std::uint16_t>(LevelToSample(static_cast<SignalLevel>(bits)));
        table[bits] = {static_cast<unsigned char>(sample & 0xFF),
                       static_cast<unsigned char>(sample >> 8)};
    }
    return table;
}

}  // namespace

constinit const std::array<SampleBytes, 65536> LevelSampleBytes = MakeLevelSampleBytes();

void MakeWavHeader(std::int32_t sampleCount, unsigned char (&header)[WavHeaderSize]) {
    static constexpr unsigned char Template[WavHeaderSize] = {
        'R',  'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
        ' ',  16,  0,   0,   0,  1, 0,   1,   0,   0x44, 0xAC, 0,   0,   0x88, 0x58,
        0x01, 0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    for (int i = 0; i < WavHeaderSize; ++i) header[i] = Template[i];
    const auto dataSize = static_cast<std::uint32_t>(2 * std::int64_t{sampleCount});
    PutLittleEndian32(header + 4, dataSize + 36);
    PutLittleEndian32(header + 40, dataSize);
}

bool FileDumpOpen(FileDumpState& state, SampleFile& file, const char* path, std::int16_t format,
                  std::int32_t sampleCount) {
    state.file = &file;
    if (!file.IsOpen() && !file.Open(path)) return false;
    if (format == 0) {
        unsigned char header[WavHeaderSize];
        MakeWavHeader(sampleCount, header);
        // A failure here can only be a flush of a full buffer, which 44 bytes never cause;
        // the file's state remembers any failure for the first sample write and the close.
        file.PutBytes(header, WavHeaderSize);
    }
    return true;
}

namespace {

// Makes a WAV header state the whole samples that reached the file instead of the whole run.
bool StateTrueSizes(SampleFile& file, std::int16_t format) {
    if (format != 0 || file.BytesWritten() < WavHeaderSize) return true;
    // Whole samples only: a header that promised more than the file holds misleads readers.
    const std::int64_t dataBytes = (file.BytesWritten() - WavHeaderSize) / 2 * 2;
    unsigned char header[WavHeaderSize];
    MakeWavHeader(static_cast<std::int32_t>(dataBytes / 2), header);
    // Only the two sizes change; a pipe or device cannot be rewound, and needs no mending.
    bool done = true;
    for (const int at : {4, 40})
        if (!file.Overwrite(at, header + at, 4) && errno != ESPIPE) done = false;
    return done;
}

}  // namespace

bool FileDumpCloseEarly(FileDumpState& state, std::int16_t format) {
    if (state.file == nullptr || !state.file->IsOpen()) return true;
    SampleFile& file = *state.file;
    bool done = file.Flush();
    if (done) done = StateTrueSizes(file, format);
    done = file.Close() && done;
    return done;
}

bool FileDumpKeepWritten(FileDumpState& state, std::int16_t format) {
    if (state.file == nullptr || !state.file->IsOpen()) return false;
    SampleFile& file = *state.file;
    file.Flush();  // fails, as a write before it did: what reached the file is what counts
    if (file.BytesWritten() < (format == 0 ? WavHeaderSize : 0) + 2) {
        file.Discard();
        return false;
    }
    const bool stated = StateTrueSizes(file, format);
    return file.CloseKeepingWritten() && stated;
}

bool FileDumpClose(FileDumpState& state) {
    return state.file == nullptr || state.file->Close();
}

}  // namespace corvane

// Reading back a sample file: its header, and a bounded picture of its samples.
#include "editor/model/sample_file_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <span>

#include "editor/model/waveform_columns.h"

namespace corvane {
namespace {

// Folds one sample into the summary as it goes by.
class Summariser {
  public:
    // The sample count promised by format picks the storage, whole or outline, and the space to
    // reserve. It need not come true, since Finish puts the number of samples seen in its place.
    explicit Summariser(SampleFileFormat format) {
        summary_.Format = format;
        const std::int64_t count = format.SampleCount;
        whole_ = count <= kWholeSampleLimit;
        if (whole_) {
            summary_.Samples.reserve(static_cast<std::size_t>(count));
        } else {
            WaveOutline& outline = summary_.Outline;
            // Rounding up keeps the outline within kOutlineBlocks. For 1048577 samples, one over
            // the whole limit, a block is (1048577 + 65535) / 65536 = 17 samples, which makes
            // 61681 blocks; rounding down to 16 would need 65537.
            outline.SamplesPerBlock = (count + kOutlineBlocks - 1) / kOutlineBlocks;
            outline.Blocks.reserve(static_cast<std::size_t>((count + outline.SamplesPerBlock - 1) /
                                                            outline.SamplesPerBlock));
        }
    }

    // Pieces may be of any length, zero included, because seen_ carries the position from one call
    // to the next.
    void Add(const std::int16_t* samples, std::size_t count) {
        fullScale_ += FullScaleSamples(std::span<const std::int16_t>(samples, count));
        if (whole_) {
            summary_.Samples.insert(summary_.Samples.end(), samples, samples + count);
            for (std::size_t i = 0; i < count; ++i) {
                lo_ = std::min(lo_, samples[i]);
                hi_ = std::max(hi_, samples[i]);
            }
            seen_ += static_cast<std::int64_t>(count);
            return;
        }
        // Block by block, in plain reductions that vectorise.
        WaveOutline& outline = summary_.Outline;
        while (count > 0) {
            // A block may span two calls. With 17 samples a block and 32768 seen, into is 9, so
            // the next 8 samples finish the block already at the back of the list.
            const std::int64_t into = seen_ % outline.SamplesPerBlock;
            // Starting the pair from a real sample makes back() valid for the lines below and
            // needs no sentinel values.
            if (into == 0) outline.Blocks.push_back({samples[0], samples[0]});
            const auto n = static_cast<std::size_t>(
                std::min<std::int64_t>(outline.SamplesPerBlock - into, std::int64_t(count)));
            std::int16_t lo = outline.Blocks.back().Min, hi = outline.Blocks.back().Max;
            for (std::size_t i = 0; i < n; ++i) lo = std::min(lo, samples[i]);
            for (std::size_t i = 0; i < n; ++i) hi = std::max(hi, samples[i]);
            outline.Blocks.back() = {lo, hi};
            lo_ = std::min(lo_, lo);
            hi_ = std::max(hi_, hi);
            samples += n;
            count -= n;
            seen_ += static_cast<std::int64_t>(n);
        }
    }

    SampleFileSummary Finish() {
        summary_.Format.SampleCount = seen_;
        summary_.FullScale = fullScale_;
        // Negating as int matters: -32768 has no positive counterpart in 16 bits. The guard keeps
        // Peak at 0 for an empty file, where lo_ and hi_ still hold their starting extremes.
        if (seen_ > 0) summary_.Peak = std::max(-int{lo_}, int{hi_});
        summary_.Outline.SampleCount = whole_ ? 0 : seen_;
        return std::move(summary_);
    }

  private:
    SampleFileSummary summary_;
    std::int64_t seen_ = 0;
    std::int64_t fullScale_ = 0;
    std::int16_t lo_ = std::numeric_limits<std::int16_t>::max();
    std::int16_t hi_ = std::numeric_limits<std::int16_t>::min();
    bool whole_ = true;
};

}  // namespace

SampleFileFormat SampleFileFormatOf(std::string_view first, std::int64_t size) {
    SampleFileFormat format;
    // The length test must stay first, as substr(8, 4) throws on a text shorter than 8 bytes.
    // Bytes 4 to 7, the size a RIFF header claims, are not looked at.
    format.Wave =
        first.size() >= 12 && first.substr(0, 4) == "RIFF" && first.substr(8, 4) == "WAVE";
    // A WAV of 144 bytes holds (144 - 44) / 2 = 50 samples. One cut off at 20 bytes gives -24,
    // raised to 0, and an odd last byte is not counted.
    const std::int64_t data = size - (format.Wave ? kWaveHeaderBytes : 0);
    format.SampleCount = std::max<std::int64_t>(data, 0) / 2;
    return format;
}

std::optional<SampleFileSummary> SummariseSampleFile(SampleByteSource& source,
                                                     const std::atomic<bool>* cancel) {
    // One piece at a time, plus the odd byte a short read may leave between two pieces.
    std::vector<char> piece(kSampleReadPiece + 1);
    std::vector<std::int16_t> samples(kSampleReadPiece / 2 + 1);
    if (!source.Rewind()) return std::nullopt;
    // What remains of the size bounds each read, so a file that grows meanwhile is not followed.
    std::int64_t left = source.Size();
    auto readSome = [&](char* into, std::size_t most) -> std::int64_t {
        const auto want =
            static_cast<std::size_t>(std::min<std::int64_t>(left, std::int64_t(most)));
        if (want == 0) return 0;
        const std::int64_t got = source.Read(into, want);
        if (got > 0) left -= got;
        return got;
    };

    // The header first: the format decides where the samples begin.
    std::size_t have = 0;
    // A read may return less than asked, so the loop goes on until 44 bytes are there or the file
    // ends.
    while (have < kWaveHeaderBytes) {
        const std::int64_t got = readSome(piece.data() + have, kWaveHeaderBytes - have);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    const SampleFileFormat format =
        SampleFileFormatOf(std::string_view(piece.data(), have), source.Size());
    // For a WAV file the header bytes are dropped here. For a raw file they are samples already,
    // and the first pass of the loop below adds them before reading more.
    if (format.Wave) have = 0;
    Summariser summary(format);

    for (;;) {
        const std::size_t pairs = have / 2;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(samples.data(), piece.data(), 2 * pairs);
        } else {
            for (std::size_t i = 0; i < pairs; ++i)
                samples[i] = static_cast<std::int16_t>(
                    static_cast<std::uint16_t>(static_cast<unsigned char>(piece[2 * i]) |
                                               static_cast<unsigned char>(piece[2 * i + 1]) << 8));
        }
        summary.Add(samples.data(), pairs);
        // An odd byte is the low half of a sample whose high half is still to come. With have at
        // 5, two samples are added, piece[4] moves to piece[0], and the next read lands at
        // piece[1]; the spare byte in piece makes room for it.
        if (have % 2 != 0) piece[0] = piece[have - 1];
        have %= 2;
        // Relaxed order is enough, since the flag guards no other data.
        if (cancel && cancel->load(std::memory_order_relaxed)) return std::nullopt;
        const std::int64_t got = readSome(piece.data() + have, kSampleReadPiece);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    return summary.Finish();
}

std::optional<SampleFileFormat> ReadSampleFileFormat(SampleByteSource& source) {
    if (!source.Rewind()) return std::nullopt;
    char first[12];
    std::size_t have = 0;
    // Twelve bytes settle the format. The source is left just after them, which does not disturb
    // SummariseSampleFile, as that rewinds first.
    while (have < sizeof first) {
        const std::int64_t got = source.Read(first + have, sizeof first - have);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    return SampleFileFormatOf(std::string_view(first, have), source.Size());
}

std::int64_t MemorySampleBytes::Read(char* bytes, std::size_t count) {
    // at_ never passes the end, so the subtraction cannot wrap; at the end count becomes 0, which
    // callers take as the end of the file.
    count = std::min(count, bytes_.size() - at_);
    std::memcpy(bytes, bytes_.data() + at_, count);
    at_ += count;
    return static_cast<std::int64_t>(count);
}

}  // namespace corvane

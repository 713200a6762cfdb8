// The sample file reader against the engine's own writer, whole and as an outline, and what
// it holds in memory whatever the file's size.
#include "editor/model/sample_file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "file_dump.h"
#include "temp_folder.h"

namespace corvane {
namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;

struct LevelIo {
    SignalLevel level;
    SignalLevel In(int) const { return level; }
};

// A level for sample j that reaches both limits of 16 bits now and then.
SignalLevel LevelAt(std::int64_t j) {
    return static_cast<SignalLevel>((j * 7919) % 24009 - 12004);
}

// Writes count levels through the engine's File dump; an interrupted run stops after kept
// and closes as an interrupted engine does.
std::string WriteThroughTheEngine(const std::string& path, int format, std::int32_t count,
                                  std::int32_t kept) {
    SampleFile file;
    FileDumpState state;
    FileDumpOpen(state, file, path.c_str(), static_cast<std::int16_t>(format), count);
    for (std::int32_t j = 0; j < kept; ++j) FileDumpStep(state, LevelIo{LevelAt(j)});
    if (kept < count)
        EXPECT_TRUE(FileDumpCloseEarly(state, static_cast<std::int16_t>(format)));
    else
        FileDumpClose(state);
    return ReadBytes(path);
}

TEST(SampleFileReader, ReadsWhatTheEnginesWriterWrote) {
    struct Case {
        int format;
        std::int32_t count, kept;
    };
    const std::int32_t longRun = static_cast<std::int32_t>(kWholeSampleLimit) + 12345;
    for (const Case c :
         {Case{0, 1000, 1000}, Case{1, 1000, 1000}, Case{0, 1000, 601}, Case{1, 0, 0},
          Case{0, 0, 0}, Case{0, longRun, longRun}, Case{1, longRun, longRun - 7}}) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.count << " " << c.kept);
        TempFolder folder;
        const std::string bytes = WriteThroughTheEngine(folder / "TAKE", c.format, c.count, c.kept);
        MemorySampleBytes source(bytes);
        const std::optional<SampleFileSummary> summary = SummariseSampleFile(source);
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->Format.Wave, c.format == 0);
        EXPECT_EQ(summary->Format.SampleCount, c.kept);
        const std::optional<SampleFileFormat> format = ReadSampleFileFormat(source);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->Wave, c.format == 0);
        EXPECT_EQ(format->SampleCount, c.kept);

        std::vector<std::int16_t> expected;
        for (std::int32_t j = 0; j < c.kept; ++j) expected.push_back(LevelToSample(LevelAt(j)));
        EXPECT_EQ(summary->Peak, PeakMagnitude(expected));
        EXPECT_EQ(summary->FullScale, FullScaleSamples(expected));
        if (c.kept <= kWholeSampleLimit) {
            EXPECT_EQ(summary->Samples, expected);
            EXPECT_TRUE(summary->Outline.Blocks.empty());
            continue;
        }
        // Too long to keep: every block is its samples' minimum and maximum.
        EXPECT_TRUE(summary->Samples.empty());
        const WaveOutline& outline = summary->Outline;
        EXPECT_EQ(outline.SampleCount, c.kept);
        ASSERT_LE(std::int64_t(outline.Blocks.size()), kOutlineBlocks);
        const std::int64_t per = outline.SamplesPerBlock;
        ASSERT_EQ(std::int64_t(outline.Blocks.size()), (c.kept + per - 1) / per);
        for (std::size_t b = 0; b < outline.Blocks.size(); ++b) {
            const auto begin = expected.begin() + std::int64_t(b) * per;
            const auto end = expected.begin() + std::min<std::int64_t>(c.kept, (b + 1) * per);
            const auto [lo, hi] = std::minmax_element(begin, end);
            ASSERT_EQ(outline.Blocks[b], (WaveColumn{*lo, *hi})) << b;
        }
        // Drawn from the outline, a column never shows less than its own samples.
        const std::vector<WaveColumn> exact = ReduceColumns(expected, 0, c.kept, 160);
        const std::vector<WaveColumn> drawn = ReduceColumns(outline, 0, c.kept, 160);
        for (int x = 0; x < 160; ++x) {
            EXPECT_LE(drawn[x].Min, exact[x].Min) << x;
            EXPECT_GE(drawn[x].Max, exact[x].Max) << x;
        }
    }
}

// Hands out a file of size bytes a few at a time, or fails, and notes the largest read asked.
class ScriptedBytes : public SampleByteSource {
  public:
    ScriptedBytes(std::string_view bytes, std::size_t most, std::int64_t failAt = -1)
        : bytes_(bytes), most_(most), failAt_(failAt) {}
    std::int64_t Size() const override { return std::int64_t(bytes_.size()); }
    bool Rewind() override {
        at_ = 0;
        return true;
    }
    std::int64_t Read(char* bytes, std::size_t count) override {
        largest_ = std::max(largest_, count);
        if (failAt_ >= 0 && std::int64_t(at_) >= failAt_) return -1;
        count = std::min({count, most_, bytes_.size() - at_});
        std::copy_n(bytes_.data() + at_, count, bytes);
        at_ += count;
        return std::int64_t(count);
    }
    std::size_t largest_ = 0;

  private:
    std::string_view bytes_;
    std::size_t most_;
    std::int64_t failAt_;
    std::size_t at_ = 0;
};

TEST(SampleFileReader, ShortReadsOddEndsAndFailures) {
    const std::string raw("\x10\x00\xf0\xff\xff\x7f\x00\x80\x01", 9);  // and half a sample
    const std::string wav = std::string("RIFF\0\0\0\0WAVE", 12) + std::string(32, '\0') + raw;
    for (const std::string& bytes : {raw, wav}) {
        for (const std::size_t most : {std::size_t{1}, std::size_t{3}, bytes.size()}) {
            ScriptedBytes source(bytes, most);
            const std::optional<SampleFileSummary> summary = SummariseSampleFile(source);
            ASSERT_TRUE(summary);
            EXPECT_EQ(summary->Samples, (std::vector<std::int16_t>{16, -16, 32767, -32768}));
            EXPECT_EQ(summary->Peak, 32768);
            EXPECT_EQ(summary->FullScale, 2);
        }
    }
    // A RIFF WAVE file cut inside its header holds no samples; a shorter file is raw.
    MemorySampleBytes cut(std::string_view(wav).substr(0, 20));
    EXPECT_EQ(SummariseSampleFile(cut)->Format.SampleCount, 0);
    EXPECT_TRUE(SummariseSampleFile(cut)->Format.Wave);
    MemorySampleBytes tiny(std::string_view(raw).substr(0, 5));
    EXPECT_EQ(SummariseSampleFile(tiny)->Samples, (std::vector<std::int16_t>{16, -16}));

    ScriptedBytes failing(wav, 4, 20);
    EXPECT_FALSE(SummariseSampleFile(failing));
    const std::atomic<bool> stop{true};
    MemorySampleBytes stopped(wav);
    EXPECT_FALSE(SummariseSampleFile(stopped, &stop));
}

// A file much longer than any memory should hold, made up as it is read.
class MadeUpBytes : public SampleByteSource {
  public:
    explicit MadeUpBytes(std::int64_t size) : size_(size) {}
    std::int64_t Size() const override { return size_; }
    bool Rewind() override {
        at_ = 0;
        return true;
    }
    std::int64_t Read(char* bytes, std::size_t count) override {
        largest_ = std::max(largest_, count);
        count = static_cast<std::size_t>(std::min<std::int64_t>(std::int64_t(count), size_ - at_));
        for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((at_ + i) * 13);
        at_ += std::int64_t(count);
        return std::int64_t(count);
    }
    std::size_t largest_ = 0;

  private:
    std::int64_t size_;
    std::int64_t at_ = 0;
};

TEST(SampleFileReader, WhatItHoldsDoesNotGrowWithTheFile) {
    for (const std::int64_t size : {std::int64_t{1} << 23, std::int64_t{1} << 26}) {
        MadeUpBytes source(size);
        const std::optional<SampleFileSummary> summary = SummariseSampleFile(source);
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->Format.SampleCount, size / 2);
        EXPECT_TRUE(summary->Samples.empty());
        EXPECT_LE(std::int64_t(summary->Outline.Blocks.capacity()), kOutlineBlocks);
        EXPECT_LE(source.largest_, kSampleReadPiece);
    }
}

}  // namespace
}  // namespace corvane

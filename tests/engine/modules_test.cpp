// The module types' tick sequences that sample files depend on.
#include <gtest/gtest.h>

#include "module_harness.h"

namespace corvane {
namespace {

using testing::ModuleHarness;
using Levels = std::vector<SignalLevel>;

Levels First(const Levels& v, int n) {
    return {v.begin(), v.begin() + n};
}

// The tick kind and the oscillator state must come from the same waveform and bipolar values.
// Inputs 1, 2 and 4 stay 0, so the pitch is unmodulated and no sync arrives; 6000 on input 3 gives
// a pulse half its cycle.
ModuleHarness Oscillator(int waveform, int bipolar, SignalLevel pitch) {
    ModuleHarness h(OscillatorKind(waveform, bipolar));
    OscillatorInit(h.state.oscillator, waveform, bipolar);
    h.inputs[0] = pitch;
    h.inputs[3] = 6000;
    return h;
}

// 36000 is three control inputs of 12000 added together, so the sum has to be limited after
// adding, in a type wider than a 16-bit level.
TEST(SignalClamps, LimitToTheirRanges) {
    EXPECT_EQ(ClampSignal(-12001), -12000);
    EXPECT_EQ(ClampSignal(12001), 12000);
    EXPECT_EQ(ClampSignal(-12000), -12000);
    EXPECT_EQ(ClampSignal(12000), 12000);
    EXPECT_EQ(ClampControl(-1), 0);
    EXPECT_EQ(ClampControl(12001), 12000);
    EXPECT_EQ(ClampControl(36000), 12000);
}

struct WaveCase {
    const char* name;
    int waveform;
    int bipolar;
    Levels firstOutputs;
};

class OscillatorWaveTest : public ::testing::TestWithParam<WaveCase> {};

// The length of firstOutputs sets how many ticks run. A tick reads the table before it advances
// the phase, so the first value is entry 0.
TEST_P(OscillatorWaveTest, StartsAsTheReferenceAt440Hz) {
    const WaveCase& c = GetParam();
    auto h = Oscillator(c.waveform, c.bipolar, 6900);
    EXPECT_EQ(h.Run(static_cast<int>(c.firstOutputs.size())), c.firstOutputs);
}

// Unipolar output is the bipolar value halved plus 6000: 740 becomes 6370, and 1491 becomes 6745.
// The −7 case shows that a nonzero bipolar value other than 1 also selects the bipolar wave.
INSTANTIATE_TEST_SUITE_P(
    Waves, OscillatorWaveTest,
    ::testing::Values(
        WaveCase{"sine", 1, 1, {0, 740, 1491, 2237, 2973, 3698, 4396, 5089}},
        WaveCase{"sawtooth", 0, 1, {12000, 11764, 11523, 11283, 11043, 10803, 10567, 10327}},
        WaveCase{"triangle", 2, 1, {0, 471, 952, 1432, 1913, 2393, 2865, 3345}},
        WaveCase{"sineUnipolar", 1, 0, {6000, 6370, 6745, 7118}},
        WaveCase{"sineOddBipolarValue", 1, -7, {0, 740, 1491, 2237}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Oscillator, SyncOutputMarksFirstTickAndEveryWrap) {
    auto h = Oscillator(1, 1, 6900);
    const Levels sync = h.Run(401, true);
    // Phase counts thousandths of an entry in a 5394-entry table. At 53817 a tick, the 101st
    // advance reaches 5435517 and wraps at tick 100, carrying 41517 over. Dropping that remainder
    // would put the next mark at tick 201 instead of 200.
    for (int t = 0; t <= 400; ++t) EXPECT_EQ(sync[t], t % 100 == 0 ? 12000 : 0) << "tick " << t;

    auto slow = Oscillator(0, 1, 0);  // pitch 0: one table entry a tick
    const Levels slowSync = slow.Run(10788, true);
    // The mark falls on the tick whose advance wraps, the one that reads the last entry, 5393; the
    // next wrap comes 5394 ticks later.
    for (int t : {0, 5393, 10787}) EXPECT_EQ(slowSync[t], 12000) << t;
    EXPECT_EQ(std::count(slowSync.begin(), slowSync.end(), 12000), 3);
    slow = Oscillator(0, 1, 0);
    EXPECT_EQ(slow.Run(5395)[5394], 12000);  // the tick after the wrap reads entry 0
}

// The phase starts at 0, so after one tick it equals the increment. Pitch 6950 lies midway between
// semitones and gets the linear midpoint of 53817 and 57017, which is 55417. The three pitch
// inputs are summed first, then limited to 0 … 12000.
TEST(Oscillator, IncrementInterpolatesWithinTheSemitoneAndLimitsPitch) {
    struct Case {
        SignalLevel in0, in1, in2;
        std::int32_t increment;
    };
    for (const Case& c :
         {Case{6900, 0, 0, 53817}, Case{6950, 0, 0, 55417}, Case{12000, 12000, 12000, 1024000},
          Case{-5000, -5000, 100, 1000}, Case{0, 0, 0, 1000}, Case{3000, 3000, 900, 53817}}) {
        auto h = Oscillator(0, 1, c.in0);
        h.inputs[1] = c.in1;
        h.inputs[2] = c.in2;
        h.Tick();
        EXPECT_EQ(h.state.oscillator.phase, c.increment) << c.in0 << "+" << c.in1 << "+" << c.in2;
    }
}

TEST(Oscillator, PulseWidthSetsTheDuty) {
    auto h = Oscillator(3, 1, 6900);
    const Levels out = h.Run(110);
    // Half of 5394 entries is 2697. Tick 50 reads entry 2690, still high; tick 51 reads 2744, low;
    // tick 101 is the first after the wrap.
    for (int t = 0; t < 110; ++t)
        EXPECT_EQ(out[t], (t <= 50 || t >= 101) ? 12000 : -12000) << "tick " << t;

    auto full = Oscillator(3, 0, 6900);
    full.inputs[3] = 12000;
    const Levels fullOut = full.Run(300, false);
    EXPECT_TRUE(
        std::all_of(fullOut.begin(), fullOut.end(), [](SignalLevel v) { return v == 12000; }));
    auto fullSync = Oscillator(3, 0, 6900);
    fullSync.inputs[3] = 12000;
    EXPECT_EQ(fullSync.Run(201, true)[100], 12000);  // the cycles are still marked
}

// At pitch 0 the tick number is the table entry, so single entries can be checked. Halving must
// truncate, not shift: −13 shifted right would give −7 and 5993. The triangle's −2 shows that the
// result is not clamped at 0.
TEST(Oscillator, UnipolarHalvesTowardZero) {
    auto saw = Oscillator(0, 0, 0);
    const Levels s = saw.Run(5394);
    EXPECT_EQ(*std::min_element(s.begin(), s.end()), 3);
    EXPECT_EQ(s[0], 12000);
    auto tri = Oscillator(2, 0, 0);
    EXPECT_EQ(tri.Run(4046)[4045], -2);  // −12004 / 2 + 6000
    auto sine = Oscillator(1, 0, 0);
    const Levels v = sine.Run(5394);
    EXPECT_EQ(v[5393], 5994);  // −13 / 2 truncates to −6
    EXPECT_EQ(v[1], 6006);
}

TEST(Oscillator, HeldSyncInputHoldsEntryZero) {
    auto h = Oscillator(0, 1, 6900);
    h.Run(37);
    h.inputs[4] = 12000;
    EXPECT_EQ(h.Run(5), (Levels{12000, 12000, 12000, 12000, 12000}));
    EXPECT_EQ(h.sync, 12000);
    h.inputs[4] = 11999;  // only exactly 12000 is high
    h.Run(1);
    // A held tick resets the phase, outputs entry 0 and then advances, so the first tick after
    // release already reads entry 53, not entry 0 again.
    EXPECT_EQ(h.main, 11764);
}

ModuleHarness Filter(SignalLevel audio, SignalLevel cutoff, SignalLevel resonance) {
    ModuleHarness h(TickKind::Filter);
    FilterInit(h.state.filter);
    h.inputs[0] = audio;
    h.inputs[1] = cutoff;
    h.inputs[4] = resonance;
    h.sync = 1234;  // never written by the filter
    return h;
}

TEST(LowPassFilter, StepResponseRisesToFullScale) {
    auto h = Filter(12000, 6900, 6000);
    const Levels out = h.Run(20000);
    EXPECT_EQ(First(out, 8), (Levels{11, 54, 136, 252, 398, 570, 763, 976}));
    EXPECT_EQ(out.back(), 12000);
    EXPECT_EQ(h.sync, 1234);
}

// One tick of input followed by silence makes the impulse; the harness keeps the filter state
// between runs. A ring that had died down by tick 2000 would no longer pass 400 in both
// directions.
TEST(LowPassFilter, UndampedImpulseRingsWithoutDecay) {
    auto h = Filter(12000, 6900, 12000);
    Levels out = h.Run(1);
    h.inputs[0] = 0;
    const Levels rest = h.Run(2200);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(First(out, 6), (Levels{11, 47, 94, 140, 186, 231}));
    const auto [low, high] = std::minmax_element(out.begin() + 2000, out.begin() + 2200);
    EXPECT_LT(*low, -400);
    EXPECT_GT(*high, 400);
}

// Inputs 1 to 3 add up to the cut-off, while resonance is input 4 alone. Each out-of-range setting
// must give the same 300 samples as a fresh filter set to the limit itself.
TEST(LowPassFilter, ControlInputsAreLimitedBeforeUse) {
    auto reference = [](SignalLevel cutoff, SignalLevel resonance) {
        return Filter(9000, cutoff, resonance).Run(300);
    };
    auto summed = Filter(9000, 12000, 12000);
    summed.inputs[2] = 12000;
    summed.inputs[3] = 12000;
    EXPECT_EQ(summed.Run(300), reference(12000, 12000));
    auto negative = Filter(9000, -3000, -1);
    EXPECT_EQ(negative.Run(300), reference(0, 0));
    auto loudResonance = Filter(9000, 7000, 20000);
    EXPECT_EQ(loudResonance.Run(300), reference(7000, 12000));
}

// The values are the step count, the start level, then a target and a duration in milliseconds for
// each step. Unlisted ones stay 0; the list must not exceed EnvelopeValueCount.
ModuleHarness Envelope(std::initializer_list<std::int16_t> values) {
    ModuleHarness h(TickKind::Envelope);
    std::int16_t all[EnvelopeValueCount] = {};
    std::copy(values.begin(), values.end(), all);
    EnvelopeInit(h.state.envelope, all);
    return h;
}

TEST(Envelope, RampsStepByStepAndHolds) {
    auto h = Envelope({2, 0, 12000, 1, 6000, 1});
    const Levels out = h.Run(200);
    EXPECT_EQ(First(out, 6), (Levels{0, 272, 545, 818, 1090, 1363}));
    // One millisecond is 44 ticks. The rounded-down rate leaves tick 44 at 11999, so the target
    // arrives on tick 45, which also begins the second ramp.
    EXPECT_EQ(Levels(out.begin() + 43, out.begin() + 48),
              (Levels{11727, 11999, 12000, 11864, 11728}));
    EXPECT_EQ(Levels(out.begin() + 88, out.begin() + 92), (Levels{6137, 6001, 6000, 6000}));
    EXPECT_TRUE(std::all_of(out.begin() + 90, out.end(), [](SignalLevel v) { return v == 6000; }));
}

TEST(Envelope, LongRampStopsOneShortThenReachesTarget) {
    auto h = Envelope({1, -12000, 12000, 1000});
    const Levels out = h.Run(44102);
    // The distance covered is truncated before the start level is added: 0.54 becomes 0, leaving
    // −12000 for a second tick, and 1.09 becomes 1.
    EXPECT_EQ(First(out, 4), (Levels{-12000, -12000, -11999, -11999}));
    EXPECT_EQ(Levels(out.begin() + 44099, out.begin() + 44102), (Levels{11998, 11999, 12000}));
    EXPECT_EQ(h.state.envelope.rate[1], 5442);
    EXPECT_EQ(h.state.envelope.duration[1], 44100);
}

// Durations are milliseconds × 44100 / 1000 rounded down, so 32767 gives 1445024. The rates equal
// 240000000 divided by the duration, rounded down, whatever the distance between levels.
TEST(Envelope, DurationsAndRatesFollowTheMillisecondRule) {
    auto h = Envelope({3, 0, 1, 1, 2, 1000, 3, 32767});
    EXPECT_EQ(h.state.envelope.duration[1], 44);
    EXPECT_EQ(h.state.envelope.duration[3], 1445024);
    EXPECT_EQ(h.state.envelope.rate[1], 5454545);
    EXPECT_EQ(h.state.envelope.rate[3], 166);
}

TEST(Envelope, TriggerOfExactlyFullScaleRestarts) {
    auto h = Envelope({2, 0, 12000, 1, 6000, 1});
    Levels out = h.Run(10);
    h.inputs[0] = 12000;
    const Levels held = h.Run(3);
    h.inputs[0] = 11999;
    const Levels after = h.Run(3);
    EXPECT_EQ(held, (Levels{0, 0, 0}));
    // The last held tick counts as the ramp's first, so release continues at 272 without repeating
    // 0.
    EXPECT_EQ(after, (Levels{272, 545, 818}));

    // With zero steps the start level holds, and the target and duration that follow are ignored.
    auto none = Envelope({0, -321, 12000, 1});
    none.inputs[0] = 12000;
    const Levels constant = none.Run(5);
    EXPECT_EQ(constant, (Levels{-321, -321, -321, -321, -321}));
}

// A level is scaled by 32767 / 12000 and truncated toward zero: 6000 gives 16383.5, stored as
// 16383. Levels beyond ±12000 saturate, so −12004 becomes −32768 instead of wrapping to a positive
// sample.
TEST(FileDumpConversion, ScalesTruncatesAndStaysWithin16Bits) {
    struct Case {
        SignalLevel level;
        std::int16_t sample;
    };
    for (const Case& c : {Case{12000, 32767}, Case{-12000, -32767}, Case{6000, 16383},
                          Case{-6000, -16383}, Case{1, 2}, Case{-1, -2}, Case{0, 0},
                          Case{-12004, -32768}, Case{32767, 32767}, Case{-32768, -32768}})
        EXPECT_EQ(LevelToSample(c.level), c.sample) << c.level;

    // The block-wise loop looks the bytes up instead.
    for (int bits = 0; bits < 65536; ++bits) {
        // The table is indexed by the level's 16-bit pattern, so negative levels occupy the upper
        // half: index 65535 is level −1, whose sample is −2.
        const auto sample =
            static_cast<std::uint16_t>(LevelToSample(static_cast<SignalLevel>(bits)));
        ASSERT_EQ(LevelSampleBytes[bits].low, sample & 0xFF) << bits;
        ASSERT_EQ(LevelSampleBytes[bits].high, sample >> 8) << bits;
    }
}

TEST(FileDumpHeader, SizesFollowTheSampleCount) {
    unsigned char header[WavHeaderSize];
    MakeWavHeader(44100, header);
    const unsigned char expected[WavHeaderSize] = {
        'R',  'I', 'F', 'F', 0xAC, 0x58, 0x01, 0,   'W', 'A',  'V',  'E',  'f',  'm',  't',
        ' ',  16,  0,   0,   0,    1,    0,    1,   0,   0x44, 0xAC, 0,    0,    0x88, 0x58,
        0x01, 0,   2,   0,   16,   0,    'd',  'a', 't', 'a',  0x88, 0x58, 0x01, 0};
    EXPECT_TRUE(std::equal(header, header + WavHeaderSize, expected));
    MakeWavHeader(2147483629, header);  // the largest count whose sizes fit
    // The size is two bytes a sample plus 36: 2147483629 gives 4294967294, and one sample more
    // would need 33 bits. The top byte is made unsigned before the shift because 0xFF << 24 does
    // not fit an int.
    EXPECT_EQ(header[4] | header[5] << 8 | header[6] << 16 | unsigned{header[7]} << 24,
              0xFFFFFFFEu);
    EXPECT_TRUE(WavSizesFit(2147483629));
    EXPECT_FALSE(WavSizesFit(2147483630));
}

}  // namespace
}  // namespace corvane

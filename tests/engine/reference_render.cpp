// The plain reference render: each module's tick as its definition spells it out.
#include "reference_render.h"

#include "pitch_tables.h"
#include "wave_tables.h"

namespace corvane::testing {

namespace {

using Wide = long double;  // the filter's extended precision

// The stored past filter values are limited to ten times the signal scale.
float Limit(float value) {
    if (value > 120000.0f) return 120000.0f;
    if (value < -120000.0f) return -120000.0f;
    return value;
}

// A semitone table read between entries, in extended precision, each step rounded to float.
float Interpolate(const float* table, int level) {
    // Level 6950 gives semitone 69 and fraction 50. Level 12000 gives semitone 120 with fraction 0
    // and still reads entry 121, so the table needs one entry past the top semitone.
    const int semitone = level / 100;
    const int fraction = level % 100;
    const float difference = static_cast<float>(Wide{table[semitone + 1]} - table[semitone]);
    return static_cast<float>(table[semitone] + (fraction * Wide{difference}) / 100);
}

// Appends the lowest byte first and drops whatever lies above size bytes: 44100 in four bytes
// becomes 44 AC 00 00 in hexadecimal.
void PutLittleEndian(std::string& bytes, std::uint32_t value, int size) {
    for (int b = 0; b < size; ++b) {
        bytes += static_cast<char>(value % 256);
        value /= 256;
    }
}

std::string WavHeader(std::int32_t sampleCount) {
    // Widened before doubling, because twice a large sample count overflows 32 signed bits. The
    // sizes come from the announced count, before a sample has been rendered.
    const auto dataSize = static_cast<std::uint32_t>(2 * std::int64_t{sampleCount});
    std::string header = "RIFF";
    // The 36 bytes are what follows this field ahead of the samples: 4 for "WAVE", 24 for the
    // format chunk and 8 for the data chunk's head.
    PutLittleEndian(header, dataSize + 36, 4);
    header += "WAVEfmt ";
    PutLittleEndian(header, 16, 4);     // format chunk size
    PutLittleEndian(header, 1, 2);      // PCM
    PutLittleEndian(header, 1, 2);      // mono
    PutLittleEndian(header, 44100, 4);  // samples a second
    PutLittleEndian(header, 88200, 4);  // bytes a second
    PutLittleEndian(header, 2, 2);      // block alignment
    PutLittleEndian(header, 16, 2);     // bits a sample
    header += "data";
    PutLittleEndian(header, dataSize, 4);
    return header;
}

}  // namespace

// Meant for a fresh object: outputs_ is not cleared here, and feedback inputs read it on the first
// sample. The wave tables must be built before the first oscillator tick.
bool ReferenceRender::Load(std::string_view description) {
    BuildWaveTables();
    // Being local to a member function, this type may reach the private modules_.
    struct Sink final : ModuleSink {
        ReferenceRender& render;
        explicit Sink(ReferenceRender& r) : render(r) {}
        void KeepModule(int i, const ModuleEntry& entry, const RunHeader& header) override {
            Module& m = render.modules_[i];
            m = Module{};
            m.type = entry.typeCode;
            m.waveform = entry.waveform;
            m.bipolar = entry.bipolar != 0;
            if (entry.typeCode == EnvelopeType) {
                const std::int16_t* values = entry.envelopeValues;
                m.count = values[0];
                m.level[0] = values[1];
                for (int k = 1; k <= 8; ++k) {
                    m.level[k] = values[2 * k];
                    // Milliseconds become samples, truncated: 1 ms is 44 samples and 5 ms is 220.
                    m.duration[k] = static_cast<std::int32_t>(values[2 * k + 1] * 44.1);
                }
                // Progress climbs to about 240000000 over a step. Steps past the count are left
                // out because their time may be 0, which would divide by zero; the reader refuses
                // a used step below 1 ms.
                for (int k = 1; k <= m.count; ++k) m.rate[k] = 240000000 / m.duration[k];
            }
            if (entry.typeCode == FileDumpType && entry.format == 0)
                m.bytes = WavHeader(header.SampleCount);
        }
    };
    StringTextSource source(description);
    DescriptionReader reader(source);
    Sink sink(*this);
    if (!reader.ReadModuleSection(header_, sink) ||
        !reader.ReadConnectionSection(header_, connections_)) {
        error_ = reader.Error();
        return false;
    }
    return true;
}

void ReferenceRender::RunSample() {
    for (int i = 0; i < header_.ModuleCount; ++i) {
        switch (modules_[i].type) {
            case OscillatorType:
                TickOscillator(i);
                break;
            case LowPassFilterType:
                TickFilter(i);
                break;
            case EnvelopeType:
                TickEnvelope(i);
                break;
            case FileDumpType:
                TickFileDump(i);
                break;
        }
    }
}

// An earlier module's output of this sample, or the last one of itself or a later module; a
// slot no module writes reads 0.
SignalLevel ReferenceRender::In(int module, int k) const {
    const InputSpec& in = connections_.input[module][k];
    return in.isConstant ? in.value : outputs_[in.sourceModule][in.sourceOutput];
}

void ReferenceRender::TickOscillator(int i) {
    Module& m = modules_[i];
    const SignalLevel in[InputsPerModule] = {In(i, 0), In(i, 1), In(i, 2), In(i, 3), In(i, 4)};
    // Clamped once, after the whole sum, so 12000 + 12000 - 12000 stays 12000 instead of being cut
    // midway.
    const std::int32_t pitch = ClampControl(std::int32_t{in[0]} + in[1] + in[2]);
    const std::int32_t semitone = pitch / 100;
    const std::int32_t fraction = pitch % 100;
    const std::int32_t low = PitchIncrementTable[semitone];
    const std::int32_t increment =
        low + (fraction * (PitchIncrementTable[semitone + 1] - low)) / 100;
    const bool syncHigh = in[4] == FullScale;
    // Reset before the sample is read, so a held sync input repeats the start of the waveform.
    if (syncHigh) m.phase = 0;

    std::int32_t sample;
    if (m.waveform == 3) {
        // The phase counts thousandths of a table entry. A control of 6000 puts the threshold at
        // half the table; at 0 the comparison still lets entry 0 through at full scale.
        const std::int32_t threshold =
            (std::int32_t{ClampControl(in[3])} * WaveTableLength) / 12000;
        sample = m.phase / 1000 <= threshold ? FullScale : -FullScale;
    } else {
        sample = WaveTable[m.waveform * WaveTableLength + m.phase / 1000];
    }

    const std::int32_t advanced = m.phase + increment;
    m.phase = advanced % (WaveTableLength * 1000);
    // The remainder is smaller than the advanced phase just when the cycle wrapped, so sync rises
    // on the last sample of a cycle. The first tick raises it as well, which lets an envelope
    // wired to it start.
    SignalLevel sync = m.phase < advanced ? FullScale : 0;
    if (m.first) {
        sync = FullScale;
        m.first = false;
    }
    if (syncHigh) sync = FullScale;

    // A unipolar output maps -12000 to 0 and leaves 12000 as it is.
    outputs_[i][0] = static_cast<SignalLevel>(m.bipolar ? sample : sample / 2 + 6000);
    outputs_[i][1] = sync;
}

void ReferenceRender::TickFilter(int i) {
    Module& m = modules_[i];
    const SignalLevel resonance = ClampControl(In(i, 4));
    const SignalLevel cutoff = ClampControl(std::int32_t{In(i, 1)} + In(i, 2) + In(i, 3));
    // Resonance 0 gives 2, 6000 gives 1 and 12000 gives 0, which removes the damping term k.
    const float q = static_cast<float>(Wide(12000 - resonance) / 6000);
    const float t = Interpolate(FilterTanTable, cutoff);
    const float t2 = Interpolate(FilterTanSquaredTable, cutoff);
    m.x0 = static_cast<float>(In(i, 0));

    // Solves y0 = (t2 * (x0 + 2 * x1 + x2) - (2 * t2 - 2) * y1 - (1 - k + t2) * y2) / (1 + k +
    // t2). The grouping and the places where a value is rounded to float decide the last bits, and
    // k is rounded in the divisor but not in the sum. Regrouping can break the exact comparison
    // with the engine.
    const Wide k = 2 * Wide{q} * t;
    Wide a = (2 * Wide{t2}) * m.x1 + Wide{m.x0} * t2;
    a = a + Wide{m.x2} * t2;
    a = a - Wide{m.y1} * (2 * Wide{t2} - 2);
    a = a - (1 - k + t2) * m.y2;
    const Wide b = (Wide{static_cast<float>(k)} + 1) + t2;
    m.y0 = static_cast<float>(a / b);

    // The older value moves first, or y2 would receive the new output.
    m.y2 = m.y1;
    m.y1 = Limit(m.y0);
    m.x2 = m.x1;
    m.x1 = Limit(m.x0);
    outputs_[i][0] = ClampSignal(static_cast<std::int32_t>(Limit(m.y0)));
}

void ReferenceRender::TickEnvelope(int i) {
    Module& m = modules_[i];
    // While the trigger is held, every tick restarts at step 1 with no progress, so the output
    // stays at the start level.
    if (In(i, 0) == FullScale) {
        m.step = 1;
        m.counter = 0;
        m.progress = 0;
    }
    // The counter runs from 0 to the duration inclusive, so a 1 ms step lasts 45 samples. Testing
    // the step first keeps step 9, reached after eight steps, from indexing past the arrays.
    if (m.step <= m.count && m.counter > m.duration[m.step]) {
        ++m.step;
        m.counter = 0;
        m.progress = 0;
    }
    SignalLevel output;
    if (m.step <= m.count) {
        const std::int32_t previous = m.level[m.step - 1];
        const std::int32_t difference = m.level[m.step] - previous;
        // Progress is scaled to 0 to 24000 first, which keeps the product within 32 bits. A 1 ms
        // rise from 0 to 12000 ends at 11999, and the next step starts from the exact level.
        output = static_cast<SignalLevel>(previous + (difference * (m.progress / 10000)) / 24000);
        m.progress += m.rate[m.step];
    } else {
        // With a count of 0 this is the start level.
        output = m.level[m.count];
    }
    ++m.counter;
    outputs_[i][0] = output;
}

void ReferenceRender::TickFileDump(int i) {
    // 12000 becomes 32767 and 6000 becomes 16383, the division truncating toward zero.
    std::int32_t sample = std::int32_t{In(i, 0)} * 32767 / 12000;
    if (sample < -32768) sample = -32768;
    if (sample > 32767) sample = 32767;
    // The unsigned cast gives the two's complement bytes of a negative sample: -1 is written as FF
    // FF.
    PutLittleEndian(modules_[i].bytes, static_cast<std::uint16_t>(sample), 2);
}

}  // namespace corvane::testing

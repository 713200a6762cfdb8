// Description parsing with the platform's number-conversion rules and a check of every field.
#include "description_reader.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

#include "file_dump.h"
#include "oscillator.h"

namespace corvane {

namespace {

// No '\r' here because Peek has already dropped it. The end mark −1 is no space either, so a loop
// that skips blanks stops at the end of the input.
bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f';
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// The value is below 128, so it compares equal to the int from the source whether or not char is
// signed.
constexpr char EndOfFileMark = 0x1A;

}  // namespace

// Text-mode reading: carriage returns vanish wherever they stand, and 0x1A ends the input.
int DescriptionReader::Peek() {
    // peeked_ is −2 while no character is held, −1 at the end of the input, and otherwise the
    // character itself. Any number of Peeks thus take one character from the source.
    if (peeked_ != -2) return peeked_;
    int c;
    do {
        c = ended_ ? -1 : source_.Get();
    } while (c == '\r');
    // Both endings become −1, and ended_ makes that last: the source is not asked again, so bytes
    // after a 0x1A are never seen.
    if (c == EndOfFileMark || c < 0) {
        ended_ = true;
        c = -1;
    }
    peeked_ = c;
    return c;
}

// The line is counted when its '\n' is taken, not when it is peeked, so an error raised with the
// line end still waiting names the line it closes. At the end of the input this can be called
// again and gives −1 each time.
int DescriptionReader::Next() {
    const int c = Peek();
    peeked_ = -2;
    if (c == '\n') ++line_;
    return c;
}

// The result is always false, so a caller can report and give up in one return. The message begins
// on the prefix's terminating zero, which joins the two into one string, cut off where error_ is
// full.
bool DescriptionReader::Fail(const char* format, ...) {
    const int used = std::snprintf(error_, sizeof error_, "line %d: ", line_);
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(error_ + used, sizeof error_ - used, format, args);
    va_end(args);
    return false;
}

// Skips blanks, then takes an optional sign and the digits, leaving the character after the last
// digit unread; ReadPath relies on finding its separator there. With a negative module, messages
// name the field alone.
bool DescriptionReader::ReadNumber(std::int64_t min, std::int64_t max, std::int64_t& value,
                                   const char* what, int module) {
    char subject[96];
    if (module >= 0)
        std::snprintf(subject, sizeof subject, "%s of module %d", what, module);
    else
        std::snprintf(subject, sizeof subject, "%s", what);

    while (IsSpace(Peek())) Next();
    if (Peek() < 0) return Fail("the description ends early: %s is missing", subject);
    bool negative = false;
    // Only one sign is taken and a digit must follow at once, so "- 5" and "+-5" fail.
    if (Peek() == '-' || Peek() == '+') negative = Next() == '-';
    if (!IsDigit(Peek())) {
        const int c = Peek();
        if (c < 0) return Fail("the description ends early: %s is missing", subject);
        // Blanks, control characters and bytes from 127 up would not show in a message, so they
        // are given in hexadecimal below.
        if (c > ' ' && c < 127) return Fail("expected a number for %s, found '%c'", subject, c);
        return Fail("expected a number for %s, found the byte 0x%02X", subject, c);
    }
    // Accumulate with a ceiling, so that any run of digits stays within 64 bits.
    constexpr std::int64_t Ceiling = std::int64_t{1} << 40;
    std::int64_t magnitude = 0;
    bool tooLong = false;
    while (IsDigit(Peek())) {
        const int digit = Next() - '0';
        // The magnitude is below 2^40 before each step, so it stays below 2^44. Further digits are
        // consumed but not added. Leading zeros never reach the ceiling, however many there are.
        if (magnitude < Ceiling)
            magnitude = magnitude * 10 + digit;
        else
            tooLong = true;
    }
    value = negative ? -magnitude : magnitude;
    // A number that ran into the ceiling is at least 2^40 in size, outside any 32-bit range, so it
    // cannot pass. For a 16-bit field, 99999 is reported with its limits; fourteen nines pass the
    // ceiling at the thirteenth, so the fourteenth sets tooLong.
    if (value < min || value > max) {
        if (tooLong) return Fail("%s: the number has too many digits", subject);
        return Fail("%s: %lld does not fit in %lld to %lld", subject, static_cast<long long>(value),
                    static_cast<long long>(min), static_cast<long long>(max));
    }
    return true;
}

// The type of the field sets the accepted range, which makes the cast exact. On failure the field
// keeps its old value. Narrower limits are up to the caller.
template <typename T>
bool DescriptionReader::Read(T& out, const char* what, int module) {
    std::int64_t value;
    if (!ReadNumber(std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), value, what,
                    module))
        return false;
    out = static_cast<T>(value);
    return true;
}

// After the format code: exactly one separator character, then the rest of the line.
bool DescriptionReader::ReadPath(char (&path)[MaxSamplePathLength + 1], int module) {
    // Reading the line finds nothing at all when the input ends here: the path is missing,
    // which is not the same as an empty line (a blank, then the line end).
    if (Next() < 0 || Peek() < 0)
        return Fail("the description ends early: the sample file path of module %d is missing",
                    module);
    // Taken after the separator, which may itself be a line end, and before the loop consumes the
    // path's own line end: this is the line the path stands on.
    pathLine_ = line_;
    int length = 0;
    for (int c = Next(); c >= 0 && c != '\n'; c = Next()) {
        // Tested before storing, so a path of exactly MaxSamplePathLength characters passes and
        // the last element is left for the terminating zero.
        if (length == MaxSamplePathLength)
            return Fail("the sample file path of module %d is longer than %d characters", module,
                        MaxSamplePathLength);
        // A zero byte would end the string early and name a different file.
        if (c == '\0') return Fail("the sample file path of module %d holds a zero byte", module);
        path[length++] = static_cast<char>(c == '\\' ? '/' : c);
    }
    path[length] = '\0';
    return true;
}

// The type code decides which fields follow, so they must be read in this order, and an unknown
// code ends the reading.
bool DescriptionReader::ReadModule(int index, const RunHeader& header, ModuleEntry& entry) {
    if (!Read(entry.typeCode, "the type code", index)) return false;
    switch (entry.typeCode) {
        case OscillatorType:
            if (!Read(entry.waveform, "the waveform code", index)) return false;
            if (entry.waveform < 0 || entry.waveform >= OscillatorWaveformCount)
                return Fail("module %d: unknown waveform %d", index, entry.waveform);
            return Read(entry.bipolar, "the bipolar flag", index);
        case LowPassFilterType:
            return true;
        case EnvelopeType: {
            // All the values are read whatever the step count, so that the next module starts at
            // the right place.
            for (int v = 0; v < EnvelopeValueCount; ++v) {
                char what[48];
                std::snprintf(what, sizeof what, "envelope value %d", v + 1);
                if (!Read(entry.envelopeValues[v], what, index)) return false;
            }
            const std::int16_t count = entry.envelopeValues[0];
            if (count < 0 || count > MaxEnvelopeSteps)
                return Fail("module %d: envelope step count %d is outside 0 to %d", index, count,
                            MaxEnvelopeSteps);
            // Step k has its duration at index 2k + 1, so step 1 is at 3 and step 2 at 5. Steps
            // beyond the count are not checked for length.
            for (int k = 1; k <= count; ++k) {
                if (entry.envelopeValues[2 * k + 1] < 1)
                    return Fail("module %d: envelope step %d lasts %d ms, less than 1 ms", index, k,
                                entry.envelopeValues[2 * k + 1]);
            }
            return true;
        }
        case FileDumpType:
            if (!Read(entry.format, "the file format code", index)) return false;
            if (entry.format == 0 && !WavSizesFit(header.SampleCount))
                return Fail("module %d: %d samples do not fit a WAV file's header", index,
                            header.SampleCount);
            if (!ReadPath(entry.path, index)) return false;
            entry.pathLine = pathLine_;
            return true;
        default:
            return Fail("unknown module type %d", entry.typeCode);
    }
}

// Modules reach the sink one at a time as they are read, so after a failure it may already hold
// the earlier ones.
bool DescriptionReader::ReadModuleSection(RunHeader& header, ModuleSink& sink) {
    // The header takes only checked values, so a caller never sees a count beyond the tables.
    header = RunHeader{};
    std::int32_t sampleCount;
    std::int16_t moduleCount;
    if (!Read(sampleCount, "the sample count")) return false;
    if (sampleCount < 0) return Fail("negative sample count %d", sampleCount);
    // Set before any module is read, because ReadModule checks a File dump's size against it.
    header.SampleCount = sampleCount;
    if (!Read(moduleCount, "the module count")) return false;
    if (moduleCount < 0 || moduleCount > MaxModules)
        return Fail("module count %d is outside 0 to %d", moduleCount, MaxModules);
    header.ModuleCount = moduleCount;
    for (int i = 0; i < header.ModuleCount; ++i) {
        ModuleEntry& entry = entry_;  // a member: a path buffer is too big for every stack
        // Clears what the module before left, such as its path, since ReadModule fills only the
        // fields of the type it finds.
        entry = ModuleEntry{};
        if (!ReadModule(i, header, entry)) return false;
        // The entry is overwritten on the next turn, so the sink has to take what it needs during
        // this call.
        sink.KeepModule(i, entry, header);
    }
    return true;
}

// Continues where ReadModuleSection stopped and needs the header it filled. Slots of modules past
// ModuleCount are left as they were.
bool DescriptionReader::ReadConnectionSection(const RunHeader& header,
                                              ConnectionSpecs& connections) {
    for (int i = 0; i < header.ModuleCount; ++i) {
        for (int k = 0; k < InputsPerModule; ++k) {
            InputSpec& slot = connections.input[i][k];
            char what[64];
            std::snprintf(what, sizeof what, "the flag of input %d", k);
            std::int16_t flag;
            if (!Read(flag, what, i)) return false;
            // Any flag but 0 means a set level, and one number follows; 0 means a connection, and
            // two follow.
            slot.isConstant = flag != 0;
            if (slot.isConstant) {
                std::snprintf(what, sizeof what, "the level of input %d", k);
                if (!Read(slot.value, what, i)) return false;
                if (slot.value < -FullScale || slot.value > FullScale)
                    return Fail("module %d input %d: constant %d is outside -12000 to 12000", i, k,
                                slot.value);
                continue;
            }
            std::snprintf(what, sizeof what, "the source module of input %d", k);
            if (!Read(slot.sourceModule, what, i)) return false;
            // The limit is MaxModules, not ModuleCount, so an input may name a module the
            // description lacks; the block plan counts an output that no module writes as a
            // constant 0.
            if (slot.sourceModule < 0 || slot.sourceModule >= MaxModules)
                return Fail("module %d input %d: source module %d is outside 0 to %d", i, k,
                            slot.sourceModule, MaxModules - 1);
            std::snprintf(what, sizeof what, "the source output of input %d", k);
            if (!Read(slot.sourceOutput, what, i)) return false;
            if (slot.sourceOutput != 0 && slot.sourceOutput != 1)
                return Fail("module %d input %d: source output %d is neither 0 nor 1", i, k,
                            slot.sourceOutput);
        }
    }
    return true;
}

}  // namespace corvane

// Reads a description: the run header, the module entries and the connection entries.
//
// The reader only parses and checks. It hands each module entry to a sink, which keeps it (the
// run makes its modules only once the whole description is read), and reports malformed text
// as a message instead of ending the run, so tests and fuzzers can drive it with text alone.
#pragma once

#include <climits>
#include <cstdint>

#include "envelope.h"
#include "signal_level.h"
#include "text_source.h"

namespace corvane {

inline constexpr int MaxModules = 10;

// The platform's longest path, terminator excluded. Every path of up to 79 characters,
// the old limit, reads the same way.
inline constexpr int MaxSamplePathLength = PATH_MAX - 1;

enum ModuleType : std::int16_t {
    OscillatorType = 1,
    LowPassFilterType = 5,
    EnvelopeType = 7,
    FileDumpType = 16,
};

struct RunHeader {
    std::int32_t SampleCount = 0;
    std::int16_t ModuleCount = 0;
};

struct ModuleEntry {
    std::int16_t typeCode = 0;
    std::int16_t waveform = 0;  // oscillator
    std::int16_t bipolar = 0;
    std::int16_t envelopeValues[EnvelopeValueCount] = {};
    std::int16_t format = 0;  // file dump: 0 WAV, anything else raw
    char path[MaxSamplePathLength + 1] = {};
    int pathLine = 0;  // where the path stands, for messages about the file it names
};

class ModuleSink {
  public:
    virtual ~ModuleSink() = default;
    virtual void KeepModule(int index, const ModuleEntry& entry, const RunHeader& header) = 0;
};

// Where one input slot takes its level from.
struct InputSpec {
    bool isConstant = true;
    std::int16_t value = 0;         // when constant: −12000 … +12000
    std::int16_t sourceModule = 0;  // otherwise: 0 … 9
    std::int16_t sourceOutput = 0;  // 0 main, 1 sync
};

struct ConnectionSpecs {
    InputSpec input[MaxModules][InputsPerModule];
};

class DescriptionReader {
  public:
    explicit DescriptionReader(TextSource& source) : source_(source) {}

    // Each returns false on malformed text; Error() then says what is wrong and on which line.
    bool ReadModuleSection(RunHeader& header, ModuleSink& sink);
    bool ReadConnectionSection(const RunHeader& header, ConnectionSpecs& connections);

    const char* Error() const { return error_; }

  private:
    int Peek();
    int Next();
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ReadNumber(std::int64_t min, std::int64_t max, std::int64_t& value, const char* what,
                    int module);
    template <typename T>
    bool Read(T& out, const char* what, int module = -1);
    bool ReadPath(char (&path)[MaxSamplePathLength + 1], int module);
    bool ReadModule(int index, const RunHeader& header, ModuleEntry& entry);

    TextSource& source_;
    ModuleEntry entry_;
    int peeked_ = -2;  // -2: nothing peeked
    bool ended_ = false;
    int line_ = 1;
    int pathLine_ = 0;
    char error_[256] = {};
};

}  // namespace corvane

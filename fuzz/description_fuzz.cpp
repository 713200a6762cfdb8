// Fuzz target: any text as a description, through the reader and then, when the reader accepts
// it, through a short stretch of the sample loop.
//
// Sample files never reach the disk: every File dump writes to /dev/null, whatever path the
// text names. The reader reports malformed text as an error, so nothing here can end the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "description_reader.h"
#include "signal_bus.h"
#include "wave_tables.h"

namespace {

using namespace corvane;

// Long enough to pass an envelope's first steps and the progress interval; short enough to
// keep thousands of inputs a second.
constexpr std::int32_t kMaxFuzzSamples = 2500;

SignalBus Bus;
SampleFile Files[MaxModules];
ConnectionSpecs Connections;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
}

class NullFileSink final : public ModuleSink {
  public:
    void CreateModule(int index, const ModuleEntry& entry, const RunHeader& header) override {
        if (index != created_) Broken("modules arrive out of order");
        if (index >= header.ModuleCount || header.ModuleCount > MaxModules)
            Broken("more modules than the header allows");
        if (std::memchr(entry.path, '\0', sizeof entry.path) == nullptr)
            Broken("an unterminated path");
        if (std::strchr(entry.path, '\\') != nullptr) Broken("a backslash left in a path");
        ModuleEntry quiet = entry;
        std::strcpy(quiet.path, "/dev/null");
        CreateModuleOnBus(Bus, index, quiet, header, Files[index]);
        ++created_;
    }
    int created_ = 0;
};

void CloseFiles(int count) {
    for (int i = 0; i < count; ++i)
        if (Bus.ModuleTable[i].typeCode == FileDumpType) FileDumpClose(Bus.States[i].fileDump);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool tablesBuilt = (BuildWaveTables(), true);
    (void)tablesBuilt;
    StringTextSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    DescriptionReader reader(source);
    NullFileSink sink;
    Bus = SignalBus{};
    Connections = ConnectionSpecs{};
    const bool modulesRead = reader.ReadModuleSection(Bus.header, sink);
    if (!modulesRead) {
        if (reader.Error()[0] == '\0') Broken("a refusal without a message");
        CloseFiles(sink.created_);
        return 0;
    }
    if (sink.created_ != Bus.header.ModuleCount) Broken("a module was not created");
    if (Bus.header.SampleCount < 0) Broken("a negative sample count was accepted");

    FillConstantTable(Bus);
    if (!reader.ReadConnectionSection(Bus.header, Connections)) {
        if (reader.Error()[0] == '\0') Broken("a refusal without a message");
        CloseFiles(sink.created_);
        return 0;
    }
    for (int i = 0; i < Bus.header.ModuleCount; ++i) {
        for (const InputSpec& slot : Connections.input[i]) {
            if (slot.isConstant ? slot.value < -FullScale || slot.value > FullScale
                                : slot.sourceModule < 0 || slot.sourceModule >= MaxModules ||
                                      (slot.sourceOutput != 0 && slot.sourceOutput != 1))
                Broken("an input outside the tables was accepted");
        }
    }
    InitialiseFeedback(Bus);
    ConnectInputs(Bus, Connections);
    const std::int32_t samples =
        Bus.header.SampleCount < kMaxFuzzSamples ? Bus.header.SampleCount : kMaxFuzzSamples;
    RunSampleLoop(Bus, 0, samples);
    CloseFiles(sink.created_);
    return 0;
}

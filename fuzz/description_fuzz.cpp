// Fuzz target: any text as a description, set up as the program sets it up and then, when the
// reader accepts it, through a short stretch of the sample loop.
//
// Sample files never reach the disk: every File dump writes to /dev/null, whatever path the
// text names. No step of the set-up or the loop can end the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "file_dump.h"
#include "run_setup.h"
#include "signal_bus.h"

namespace {

using namespace corvane;

// Long enough to pass an envelope's first steps and the progress interval; short enough to
// keep thousands of inputs a second.
constexpr std::int32_t kMaxFuzzSamples = 2500;

SignalBus Bus;
SampleFile Files[MaxModules];

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
}

// What the reader has accepted, checked before anything is made of it; then every File dump's
// file is /dev/null.
bool CheckAndClaim(RunSetUp& setUp) {
    const RunHeader& header = Bus.header;
    if (header.ModuleCount > MaxModules) Broken("more modules than the header allows");
    if (header.SampleCount < 0) Broken("a negative sample count was accepted");
    for (int i = 0; i < header.ModuleCount; ++i) {
        const ModuleEntry& entry = setUp.Entry(i);
        if (std::memchr(entry.path, '\0', sizeof entry.path) == nullptr)
            Broken("an unterminated path");
        if (std::strchr(entry.path, '\\') != nullptr) Broken("a backslash left in a path");
        for (const InputSpec& slot : setUp.Connections().input[i]) {
            if (slot.isConstant ? slot.value < -FullScale || slot.value > FullScale
                                : slot.sourceModule < 0 || slot.sourceModule >= MaxModules ||
                                      (slot.sourceOutput != 0 && slot.sourceOutput != 1))
                Broken("an input outside the tables was accepted");
        }
        if (entry.typeCode == FileDumpType && !setUp.File(i).Open("/dev/null"))
            Broken("/dev/null could not be opened");
    }
    return true;
}

void CloseFiles() {
    for (SampleFile& file : Files) file.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StringTextSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    Bus = SignalBus{};
    RunSetUp setUp(Bus, Files);
    if (!SetUpRun(setUp, source, CheckAndClaim)) {
        if (setUp.Error()[0] == '\0') Broken("a refusal without a message");
        CloseFiles();
        return 0;
    }
    const std::int32_t samples =
        Bus.header.SampleCount < kMaxFuzzSamples ? Bus.header.SampleCount : kMaxFuzzSamples;
    if (!RunSampleLoop(Bus, 0, samples)) Broken("a write to /dev/null failed");
    CloseFiles();
    return 0;
}

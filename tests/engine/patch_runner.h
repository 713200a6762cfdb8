// Test helper: sets a description up from text on a bus of its own and records module outputs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run_setup.h"
#include "signal_bus.h"

namespace corvane::testing {

class PatchRunner {
  public:
    // Sets the description up as the program does, each File dump writing the file its path
    // names; false (with error()) on malformed text or a file that cannot be opened.
    bool Load(std::string_view description) {
        StringTextSource source(description);
        auto claim = [](RunSetUp& setUp) {
            for (int i = 0; i < setUp.ModuleCount(); ++i) {
                const ModuleEntry& entry = setUp.Entry(i);
                if (entry.typeCode == FileDumpType && !setUp.File(i).Open(entry.path))
                    return setUp.Fail((std::string("cannot open ") + entry.path).c_str());
            }
            return true;
        };
        if (!SetUpRun(run_->setUp, source, claim)) {
            error_ = run_->setUp.Error();
            return false;
        }
        return true;
    }

    // Runs `samples` samples and returns the given output slot of `module` after each one.
    std::vector<SignalLevel> Record(int module, int samples, int output = 0) {
        std::vector<SignalLevel> values;
        for (int j = 0; j < samples; ++j) {
            if (!RunSampleLoop(run_->bus, j, j + 1)) break;
            values.push_back(run_->bus.OutputTable[module][output]);
        }
        return values;
    }

    // Runs samples first … last − 1 in the given order; false when a sample could not be
    // written.
    bool Run(std::int32_t first, std::int32_t last, SampleOrder order) {
        return RunSampleLoop(run_->bus, first, last, order);
    }

    SignalBus& bus() { return run_->bus; }
    const std::string& error() const { return error_; }
    void CloseFiles() {
        for (auto& f : run_->files) f.Close();
    }

  private:
    struct Storage {
        SignalBus bus;
        SampleFile files[MaxModules];
        RunSetUp setUp{bus, files};
    };
    std::unique_ptr<Storage> run_ = std::make_unique<Storage>();
    std::string error_;
};

// Samples i … i + n − 1 of a recording.
inline std::vector<SignalLevel> Slice(const std::vector<SignalLevel>& v, int first, int count) {
    return {v.begin() + first, v.begin() + first + count};
}

}  // namespace corvane::testing

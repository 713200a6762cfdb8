// Test helper: loads a description from text onto a bus of its own and records module outputs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "description_reader.h"
#include "signal_bus.h"
#include "wave_tables.h"

namespace corvane::testing {

class PatchRunner {
  public:
    // Reads both sections and wires the inputs; false (with error()) on malformed text.
    bool Load(std::string_view description) {
        BuildWaveTables();
        StringTextSource source(description);
        DescriptionReader reader(source);
        Sink sink{*this};
        if (!reader.ReadModuleSection(bus_->header, sink) ||
            !(FillConstantTable(*bus_), InitialiseFeedback(*bus_),
              reader.ReadConnectionSection(bus_->header, *connections_))) {
            error_ = reader.Error();
            return false;
        }
        ConnectInputs(*bus_, *connections_);
        return true;
    }

    // Runs `samples` samples and returns the given output slot of `module` after each one.
    std::vector<SignalLevel> Record(int module, int samples, int output = 0) {
        std::vector<SignalLevel> values;
        for (int j = 0; j < samples; ++j) {
            RunSampleLoop(*bus_, j, j + 1);
            values.push_back(bus_->OutputTable[module][output]);
        }
        return values;
    }

    // Runs samples first … last − 1 in the given order.
    void Run(std::int32_t first, std::int32_t last, SampleOrder order) {
        RunSampleLoop(*bus_, first, last, order);
    }

    SignalBus& bus() { return *bus_; }
    const std::string& error() const { return error_; }
    void CloseFiles() {
        for (auto& f : files_->file) f.Close();
    }

  private:
    struct Sink final : ModuleSink {
        PatchRunner& runner;
        explicit Sink(PatchRunner& r) : runner(r) {}
        void CreateModule(int i, const ModuleEntry& entry, const RunHeader& header) override {
            CreateModuleOnBus(*runner.bus_, i, entry, header, runner.files_->file[i]);
        }
    };

    std::unique_ptr<SignalBus> bus_ = std::make_unique<SignalBus>();
    std::unique_ptr<ConnectionSpecs> connections_ = std::make_unique<ConnectionSpecs>();
    struct Files {
        SampleFile file[MaxModules];
    };
    std::unique_ptr<Files> files_ = std::make_unique<Files>();
    std::string error_;
};

// Samples i … i + n − 1 of a recording.
inline std::vector<SignalLevel> Slice(const std::vector<SignalLevel>& v, int first, int count) {
    return {v.begin() + first, v.begin() + first + count};
}

}  // namespace corvane::testing

// The steps of a run's set-up.
#include "run_setup.h"

#include <cstdio>
#include <mutex>

#include "file_dump.h"
#include "lowpass_filter.h"
#include "wave_tables.h"

namespace corvane {

namespace {

// Keeps each module entry as the reader hands it over; the modules are made only once the
// whole description has been read and its sample files claimed.
class KeepingSink final : public ModuleSink {
  public:
    explicit KeepingSink(RunSetUp& setUp) : setUp_(setUp) {}
    void KeepModule(int index, const ModuleEntry& entry, const RunHeader&) override {
        setUp_.Keep(index, entry);
    }

  private:
    RunSetUp& setUp_;
};

}  // namespace

void RunSetUp::MakeTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        BuildWaveTables();
        FilterState unused;
        FilterInit(unused);  // makes the filter's coefficient tables
    });
}

void RunSetUp::Keep(int module, const ModuleEntry& entry) {
    entries_[module] = entry;
}

bool RunSetUp::Fail(const char* why) {
    std::snprintf(error_, sizeof error_, "%s", why);
    return false;
}

bool RunSetUp::Read(TextSource& source) {
    DescriptionReader reader(source);
    KeepingSink sink(*this);
    if (!reader.ReadModuleSection(bus_.header, sink)) return Fail(reader.Error());
    connectionsRead_ = reader.ReadConnectionSection(bus_.header, connections_);
    if (!connectionsRead_) Fail(reader.Error());
    return true;
}

bool RunSetUp::MakeModules() {
    for (int i = 0; i < ModuleCount(); ++i) {
        if (!CreateModuleOnBus(bus_, i, entries_[i], bus_.header, files_[i])) {
            char text[64];
            std::snprintf(text, sizeof text, "the sample file of module %d is not open", i);
            return Fail(text);
        }
    }
    return true;
}

void RunSetUp::StartFeedback() {
    InitialiseFeedback(bus_);
}

bool RunSetUp::Connect() {
    FillConstantTable(bus_);
    if (!connectionsRead_) return false;
    ConnectInputs(bus_, connections_);
    return true;
}

}  // namespace corvane

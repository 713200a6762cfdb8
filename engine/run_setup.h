// Setting up a run, in the order the program takes it: the shared tables; the description read,
// its modules and then its connections; the sample files claimed (the caller's step); the
// modules made on the bus; the feedback outputs zeroed; the constants filled and the inputs
// wired and planned. The program takes the steps one at a time, a phase line between some;
// SetUpRun takes them all, for renders into memory, the tests and the fuzzer, so that each of
// them goes the program's way. No step ends the process: every failure is a value.
#pragma once

#include "description_reader.h"
#include "sample_file.h"
#include "signal_bus.h"
#include "text_source.h"

namespace corvane {

class RunSetUp {
  public:
    // The bus and a sample file for each module slot, both outliving the set-up's use of them.
    RunSetUp(SignalBus& bus, SampleFile (&files)[MaxModules]) : bus_(bus), files_(files) {}

    // The wave, sample-byte and filter tables every run reads: made once in a process, by
    // whichever thread comes first, and only read after that.
    static void MakeTables();

    // Both sections of the description. False when the module section is malformed; a
    // malformed connection section is kept for Connect, the step where the program reports it.
    bool Read(TextSource& source);
    bool ConnectionsRead() const { return connectionsRead_; }
    int ModuleCount() const { return bus_.header.ModuleCount; }
    const ModuleEntry& Entry(int module) const { return entries_[module]; }
    const ModuleEntry* Entries() const { return entries_; }
    const ConnectionSpecs& Connections() const { return connections_; }
    SampleFile& File(int module) { return files_[module]; }

    // Once the caller has opened every File dump's sample file: makes each module on the bus (a
    // File dump writes its header). False when a File dump's file is not open.
    bool MakeModules();
    void StartFeedback();
    // Fills the constant table, then wires and plans the inputs; false when the connection
    // section was malformed.
    bool Connect();

    // What went wrong, for the message behind "Invalid description: " where the text is at
    // fault; a claim that fails says why with Fail.
    const char* Error() const { return error_; }
    bool Fail(const char* why);

    // A module entry handed over by the reader, in the order it reads them.
    void Keep(int module, const ModuleEntry& entry);

  private:
    SignalBus& bus_;
    SampleFile (&files_)[MaxModules];
    ModuleEntry entries_[MaxModules];
    ConnectionSpecs connections_;
    bool connectionsRead_ = false;
    char error_[256] = {};
};

// Takes every step of the set-up in order; claim(setUp) opens each File dump's sample file in
// setUp.File(module), or returns false having said why with setUp.Fail. False when any step
// fails, with setUp.Error().
template <class Claim>
bool SetUpRun(RunSetUp& setUp, TextSource& source, Claim&& claim) {
    RunSetUp::MakeTables();
    if (!setUp.Read(source) || !setUp.ConnectionsRead()) return false;
    if (!claim(setUp) || !setUp.MakeModules()) return false;
    setUp.StartFeedback();
    return setUp.Connect();
}

}  // namespace corvane

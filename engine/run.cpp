// The run sequence: banner, six phases with their result words, closing message, tune, RETURN.
#include "run.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "banner.h"
#include "console.h"
#include "fatal_error.h"
#include "run_setup.h"
#include "sample_target.h"
#include "signal_bus.h"
#include "speaker.h"
#include "stop_signals.h"

namespace corvane {

namespace {

constexpr const char* PhaseLabels[] = {
    "  Opening description file .... ", "  Initialising synthesiser .... ",
    "  Starting up processes ....... ", "  Initialising feedback ....... ",
    "  Digital signal processing ... ", "  Closing down processes ...... ",
};
enum Phase { Opening, Initialising, StartingUp, Feedback, Processing, ClosingDown };

constexpr platform::Note SuccessTune[] = {{880, 175}, {1108, 175}, {1318, 175}};
constexpr platform::Note FailureTune[] = {{220, 350}, {174, 700}};

constexpr int ProgressInterval = 1000;

// The run's state: fixed storage for the whole process, never freed before it ends.
SignalBus Bus;
SampleFile SampleFiles[MaxModules];
RunSetUp SetUp(Bus, SampleFiles);
std::FILE* Description = nullptr;
platform::FileIdentity DescriptionIdentity;
std::int32_t SamplesDone = 0;

platform::Console& Console() {
    return platform::Console::Standard();
}

void PrintLabel(Phase phase) {
    Console().Print(PhaseLabels[phase]);
}
void PrintComplete() {
    Console().Print("COMPLETE\n");
}

// A tune takes the best part of a second: what was printed must be on the screen first.
void PlaySuccessTune() {
    Console().Flush();
    platform::Speaker::Standard().Play(SuccessTune, 3);
}
void PlayFailureTune() {
    Console().Flush();
    platform::Speaker::Standard().Play(FailureTune, 2);
}

void WaitForReturn() {
    Console().Print("\n  *** Press RETURN to continue ... ");
    Console().ReadChar();
}

// A stop during the closing tune or the wait for RETURN ends them at once; the status still
// names the signal, as it would have had the signal ended the process.
void EndIfStopped() {
    if (platform::StopRequested()) std::exit(128 + platform::StopSignal());
}

// The module entries as read: the modules are made only once the whole description has been
// read and checked, so that a description refused for any reason has touched no sample file.
const ModuleEntry* const Entries = SetUp.Entries();

[[noreturn]] void StopEarly(std::int32_t samplesDone, bool onPhaseLine);

// Claims every File dump's file before any is written: one that cannot be opened, two modules
// that would write one file, or one that would write over the description refuse the run with
// every file as it was (the fatal-error routine discards every claim).
void OpenSampleFiles() {
    const int count = Bus.header.ModuleCount;
    for (int i = 0; i < count; ++i) {
        if (Entries[i].typeCode != FileDumpType) continue;
        if (!SampleFiles[i].Claim(Entries[i].path))
            FatalError(FatalCode::SampleFileNotOpened, SampleFiles[i].Reason());
        if (SampleFiles[i].Is(DescriptionIdentity)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "line %d: module %d writes its samples into the description file",
                          Entries[i].pathLine, i);
            FatalError(FatalCode::InvalidDescription, text);
        }
        // Only File dumps hold claims, so only they can be the same file.
        for (int earlier = 0; earlier < i; ++earlier) {
            if (!SampleFiles[i].IsSameFileAs(SampleFiles[earlier])) continue;
            char text[160];
            std::snprintf(text, sizeof text,
                          "line %d: module %d writes the same sample file as module %d",
                          Entries[i].pathLine, i, earlier);
            FatalError(FatalCode::InvalidDescription, text);
        }
    }
    for (int i = 0; i < count; ++i) {
        if (Entries[i].typeCode == FileDumpType && !SampleFiles[i].Commit())
            FatalError(FatalCode::SampleFileNotOpened);
    }
}

int OpenDescription(const char* name) {
    PrintLabel(Opening);
    Description = std::fopen(name, "rb");
    // A named pipe nobody writes holds the opening until a stop ends it.
    if (Description == nullptr && platform::StopRequested()) StopEarly(0, true);
    // A folder of that name opens here but holds no text: it is not a description to read,
    // and must not be removed as one.
    if (Description != nullptr && platform::IsFolder(fileno(Description))) {
        std::fclose(Description);
        Description = nullptr;
    }
    if (Description != nullptr) DescriptionIdentity = platform::IdentityOf(fileno(Description));
    if (Description == nullptr) {
        Console().Print("FAILED\n");
        return 1;
    }
    PrintComplete();
    return 0;
}

// The set-up's steps, in their order (see RunSetUp), with the phase lines between them. The
// connection section is read with the module section; a fault in it is reported when the run
// reaches the phase that has always reported it.
// The tables are made as the modules that read them are (see CreateModuleOnBus): a run pays
// only for those of the kinds its patch has.
void InitialiseSynthesiser() {
    PrintLabel(Initialising);
    PrintComplete();
}

void StartUpProcesses(TextSource& source) {
    PrintLabel(StartingUp);
    // A read that a stop interrupts ends the text early: that is the stop, not a fault in it.
    if (!SetUp.Read(source)) FatalError(FatalCode::InvalidDescription, SetUp.Error());
    if (!SetUp.ConnectionsRead() && platform::StopRequested()) StopEarly(0, true);
    if (SetUp.ConnectionsRead()) {
        OpenSampleFiles();
        if (!SetUp.MakeModules()) FatalError(FatalCode::SampleFileNotOpened);
    }
    PrintComplete();
}

void InitialiseFeedbackPhase() {
    PrintLabel(Feedback);
    SetUp.StartFeedback();
    PrintComplete();
}

// Ends a run that a signal asked to stop: what was rendered takes the earlier files' places,
// with headers that say how much that is; a stop before the first sample leaves every earlier
// file as it was. The exit status tells the caller which signal came first.
[[noreturn]] void StopEarly(std::int32_t samplesDone, bool onPhaseLine) {
    const int signalNumber = platform::StopSignal();
    bool kept = true;
    for (int i = 0; i < Bus.header.ModuleCount; ++i) {
        if (samplesDone == 0)
            SampleFiles[i].Discard();
        else if (Bus.ModuleTable[i].typeCode == FileDumpType)
            kept = FileDumpCloseEarly(Bus.States[i].fileDump, Entries[i].format) && kept;
    }
    // A description that was never opened (a named pipe nobody wrote) is not ours to remove.
    if (Description != nullptr) std::remove(DescriptionFileName);
    if (onPhaseLine) Console().EndRedrawnLine();
    char text[160];
    std::snprintf(text, sizeof text, "%s\n  *** Interrupted after %ld of %ld samples%s\n",
                  onPhaseLine ? "INTERRUPTED\n" : "", static_cast<long>(samplesDone),
                  static_cast<long>(Bus.header.SampleCount),
                  kept ? "" : "; the sample files could not all be completed");
    Console().Print(text);
    Console().Flush();
    std::exit(128 + signalNumber);
}

// Between phases the console stands at the start of a line; in the loop, behind the progress.
void StopIfAsked(std::int32_t samplesDone, bool onPhaseLine = false) {
    if (platform::StopRequested()) StopEarly(samplesDone, onPhaseLine);
}

// "%ld / %ld" without the cost of a formatted print; the part after the index, which stays,
// is made once (by MakeProgressTail).
struct ProgressTail {
    char text[16];
    std::size_t length;
};
ProgressTail MakeProgressTail(std::int32_t count) {
    ProgressTail tail{{' ', '/', ' '}, 0};
    tail.length = static_cast<std::size_t>(
        std::to_chars(tail.text + 3, tail.text + sizeof tail.text, count).ptr - tail.text);
    return tail;
}
void ShowProgress(std::int32_t index, const ProgressTail& tail) {
    char text[32];
    char* end = std::to_chars(text, text + 11, index).ptr;
    std::memcpy(end, tail.text, tail.length);
    end += tail.length;
    Console().Redraw({text, static_cast<std::size_t>(end - text)});
}

void ProcessSignal() {
    PrintLabel(Processing);
    Console().SaveCursor();
    if (!SetUp.Connect()) FatalError(FatalCode::InvalidDescription, SetUp.Error());
    std::remove(DescriptionFileName);

    // The display follows every sample whose index is a positive multiple of the interval,
    // so the loop runs in stretches that end on those samples and needs no per-sample test.
    const std::int32_t count = Bus.header.SampleCount;
    std::int64_t nextShown = ProgressInterval;
    const ProgressTail tail = MakeProgressTail(count);
    std::int32_t& done = SamplesDone;
    while (done < count) {
        StopIfAsked(done, true);
        const std::int32_t stop =
            nextShown < count ? static_cast<std::int32_t>(nextShown + 1) : count;
        if (!RunSampleLoop(Bus, done, stop)) FatalError(FatalCode::SampleNotWritten);
        done = stop;
        if (done == nextShown + 1) {
            ShowProgress(static_cast<std::int32_t>(nextShown), tail);
            nextShown += ProgressInterval;
        }
    }
    Console().RestoreCursor();
    Console().Print("COMPLETE");
    Console().ClearToEndOfLine();
    Console().Print("\n");
}

void CloseDownProcesses() {
    PrintLabel(ClosingDown);
    // Every file written out before any takes its earlier file's place: a write that fails
    // then leaves every earlier file as it was.
    for (int i = 0; i < Bus.header.ModuleCount; ++i)
        if (Bus.ModuleTable[i].typeCode == FileDumpType && !SampleFiles[i].Flush())
            FatalError(FatalCode::SampleNotWritten);
    for (int i = 0; i < Bus.header.ModuleCount; ++i)
        if (Bus.ModuleTable[i].typeCode == FileDumpType && !FileDumpClose(Bus.States[i].fileDump))
            FatalError(FatalCode::SampleNotWritten);
    PrintComplete();
}

}  // namespace

[[noreturn]] void FatalError(std::int16_t code, const char* detail) {
    // A read or a write that a stop interrupted fails: the stop is what happened.
    if (platform::StopRequested()) StopEarly(SamplesDone, true);
    Console().Print("FAILED\n");
    Console().Print("\n  *** ");
    switch (code) {
        case static_cast<std::int16_t>(FatalCode::SampleFileNotOpened):
            Console().Print("Could not open sample file for output");
            if (detail != nullptr && detail[0] != '\0') {
                Console().Print(": ");
                Console().Print(detail);
            }
            break;
        case static_cast<std::int16_t>(FatalCode::SampleNotWritten):
            Console().Print("Could not write data to sample output file");
            break;
        case static_cast<std::int16_t>(FatalCode::InvalidDescription):
            Console().Print("Invalid description: ");
            Console().Print(detail != nullptr ? detail : "");
            break;
        default: {
            char text[48];
            std::snprintf(text, sizeof text, "Undocumented error number %d", code);
            Console().Print(text);
        }
    }
    std::remove(DescriptionFileName);
    // Nothing of a failed run takes an earlier file's place. Where a write failed and there
    // was no earlier file, what was written stays, with headers stating what it holds.
    for (int i = 0; i < MaxModules; ++i) {
        if (code == static_cast<std::int16_t>(FatalCode::SampleNotWritten) &&
            Bus.ModuleTable[i].typeCode == FileDumpType && !SampleFiles[i].ReplacesAFile())
            FileDumpKeepWritten(Bus.States[i].fileDump, Entries[i].format);
        SampleFiles[i].Discard();
    }
    PlayFailureTune();
    WaitForReturn();
    EndIfStopped();
    std::exit(code);
}

int RunEngine() {
    // A file-size limit must end as a write error, and a closed console must not end the run.
    platform::IgnoreFileSizeAndPipeSignals();
    platform::CatchStopSignals();

    PrintBanner();
    if (OpenDescription(DescriptionFileName) == 1) {
        Console().Print("\n  *** Could not locate Corvane description");
        PlayFailureTune();
    } else {
        FileTextSource source(Description);
        InitialiseSynthesiser();
        StartUpProcesses(source);
        StopIfAsked(0);
        InitialiseFeedbackPhase();
        ProcessSignal();
        std::fclose(Description);
        CloseDownProcesses();
        StopIfAsked(Bus.header.SampleCount);
        Console().Print("\n  *** Sample generation has finished");
        PlaySuccessTune();
    }
    WaitForReturn();
    EndIfStopped();
    return 0;
}

}  // namespace corvane

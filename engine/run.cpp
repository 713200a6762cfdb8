// The run sequence: banner, six phases with their result words, closing message, tune, RETURN.
#include "run.h"

#include <signal.h>
#include <sys/stat.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "banner.h"
#include "console.h"
#include "fatal_error.h"
#include "run_setup.h"
#include "signal_bus.h"
#include "speaker.h"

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

// The module entries as read: the modules are made only once the whole description has been
// read and checked, so that a description refused for any reason has emptied no sample file.
const ModuleEntry* const Entries = SetUp.Entries();

// The signal that asked the run to stop, or 0.
volatile std::sig_atomic_t StopSignal = 0;

extern "C" void NoteStopSignal(int signalNumber) {
    StopSignal = signalNumber;
}

void CatchStopSignals(bool catching) {
    struct sigaction action {};
    action.sa_handler = catching ? NoteStopSignal : SIG_DFL;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a signal in the middle of a write must not look like a failed write.
    action.sa_flags = SA_RESTART;
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

// Claims every File dump's file before any is emptied: one that cannot be opened, or two
// modules that would write one file, refuse the run with every file as it was (the fatal-error
// routine closes every sample file, and closing a claim undoes it).
void OpenSampleFiles() {
    const int count = Bus.header.ModuleCount;
    for (int i = 0; i < count; ++i) {
        if (Entries[i].typeCode != FileDumpType) continue;
        if (!SampleFiles[i].Claim(Entries[i].path)) FatalError(FatalCode::SampleFileNotOpened);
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
    // A folder of that name opens here but holds no text: it is not a description to read,
    // and must not be removed as one.
    struct stat info;
    if (Description != nullptr && fstat(fileno(Description), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(Description);
        Description = nullptr;
    }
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
void InitialiseSynthesiser() {
    PrintLabel(Initialising);
    RunSetUp::MakeTables();
    PrintComplete();
}

void StartUpProcesses(TextSource& source) {
    PrintLabel(StartingUp);
    if (!SetUp.Read(source)) FatalError(FatalCode::InvalidDescription, SetUp.Error());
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

// Ends a run that a signal asked to stop: what was rendered stays, in files whose headers say
// how much that is, and the exit status tells the caller which signal it was.
[[noreturn]] void StopEarly(std::int32_t samplesDone, bool onPhaseLine) {
    const int signalNumber = StopSignal;
    CatchStopSignals(false);
    bool kept = true;
    for (int i = 0; i < Bus.header.ModuleCount; ++i)
        if (Bus.ModuleTable[i].typeCode == FileDumpType)
            kept = FileDumpCloseEarly(Bus.States[i].fileDump, Entries[i].format) && kept;
    std::remove(DescriptionFileName);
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
    if (StopSignal != 0) StopEarly(samplesDone, onPhaseLine);
}

// "%ld / %ld" without the cost of a formatted print.
void ShowProgress(std::int32_t index, std::int32_t count) {
    char text[32];
    char* end = std::to_chars(text, text + 11, index).ptr;
    *end++ = ' ';
    *end++ = '/';
    *end++ = ' ';
    end = std::to_chars(end, text + sizeof text, count).ptr;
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
    std::int32_t done = 0;
    while (done < count) {
        StopIfAsked(done, true);
        const std::int32_t stop =
            nextShown < count ? static_cast<std::int32_t>(nextShown + 1) : count;
        if (!RunSampleLoop(Bus, done, stop)) FatalError(FatalCode::SampleNotWritten);
        done = stop;
        if (done == nextShown + 1) {
            ShowProgress(static_cast<std::int32_t>(nextShown), count);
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
    for (int i = 0; i < Bus.header.ModuleCount; ++i)
        if (Bus.ModuleTable[i].typeCode == FileDumpType && !FileDumpClose(Bus.States[i].fileDump))
            FatalError(FatalCode::SampleNotWritten);
    PrintComplete();
}

}  // namespace

[[noreturn]] void FatalError(std::int16_t code, const char* detail) {
    CatchStopSignals(false);
    Console().Print("FAILED\n");
    Console().Print("\n  *** ");
    switch (code) {
        case static_cast<std::int16_t>(FatalCode::SampleFileNotOpened):
            Console().Print("Could not open sample file for output");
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
    // What was rendered so far reaches the disk before the user is asked to go on.
    for (SampleFile& file : SampleFiles) file.Close();
    PlayFailureTune();
    WaitForReturn();
    std::exit(code);
}

int RunEngine() {
    // A file-size limit must end as a write error, and a closed console must not end the run.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    CatchStopSignals(true);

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
        CatchStopSignals(false);
        PlaySuccessTune();
    }
    CatchStopSignals(false);
    WaitForReturn();
    return 0;
}

}  // namespace corvane

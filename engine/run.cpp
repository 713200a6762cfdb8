// The run sequence: banner, six phases with their result words, closing message, tune, RETURN.
#include "run.h"

#include <signal.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "banner.h"
#include "console.h"
#include "description_reader.h"
#include "fatal_error.h"
#include "signal_bus.h"
#include "speaker.h"
#include "wave_tables.h"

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
ConnectionSpecs Connections;
std::FILE* Description = nullptr;

platform::Console& Console() { return platform::Console::Standard(); }

void PrintLabel(Phase phase) { Console().Print(PhaseLabels[phase]); }
void PrintComplete() { Console().Print("COMPLETE\n"); }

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

class EngineModuleSink final : public ModuleSink {
public:
    void CreateModule(int i, const ModuleEntry& entry, const RunHeader& header) override {
        CreateModuleOnBus(Bus, i, entry, header, SampleFiles[i]);
    }
};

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

void InitialiseSynthesiser() {
    PrintLabel(Initialising);
    BuildWaveTables();
    PrintComplete();
}

void StartUpProcesses(DescriptionReader& reader) {
    PrintLabel(StartingUp);
    EngineModuleSink sink;
    if (!reader.ReadModuleSection(Bus.header, sink))
        FatalError(FatalCode::InvalidDescription, reader.Error());
    PrintComplete();
}

void InitialiseFeedbackPhase() {
    PrintLabel(Feedback);
    InitialiseFeedback(Bus);
    PrintComplete();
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

void ProcessSignal(DescriptionReader& reader) {
    PrintLabel(Processing);
    Console().SaveCursor();
    FillConstantTable(Bus);
    if (!reader.ReadConnectionSection(Bus.header, Connections))
        FatalError(FatalCode::InvalidDescription, reader.Error());
    ConnectInputs(Bus, Connections);
    std::remove(DescriptionFileName);

    // The display follows every sample whose index is a positive multiple of the interval,
    // so the loop runs in stretches that end on those samples and needs no per-sample test.
    const std::int32_t count = Bus.header.SampleCount;
    std::int64_t nextShown = ProgressInterval;
    std::int32_t done = 0;
    while (done < count) {
        const std::int32_t stop =
            nextShown < count ? static_cast<std::int32_t>(nextShown + 1) : count;
        RunSampleLoop(Bus, done, stop);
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
        if (Bus.ModuleTable[i].typeCode == FileDumpType) FileDumpClose(Bus.States[i].fileDump);
    PrintComplete();
}

}  // namespace

[[noreturn]] void FatalError(std::int16_t code, const char* detail) {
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

    PrintBanner();
    if (OpenDescription(DescriptionFileName) == 1) {
        Console().Print("\n  *** Could not locate Corvane description");
        PlayFailureTune();
    } else {
        FileTextSource source(Description);
        DescriptionReader reader(source);
        InitialiseSynthesiser();
        StartUpProcesses(reader);
        InitialiseFeedbackPhase();
        ProcessSignal(reader);
        std::fclose(Description);
        CloseDownProcesses();
        Console().Print("\n  *** Sample generation has finished");
        PlaySuccessTune();
    }
    WaitForReturn();
    return 0;
}

}  // namespace corvane

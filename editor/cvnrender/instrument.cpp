// cvnrender --instrument: the notes rendered with a progress line, the folder written whole or
// not at all, and a line a note saying whether it loops.
#include "editor/cvnrender/instrument.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "editor/cvnrender/standard_output.h"
#include "editor/cvnrender/termination.h"
#include "editor/instrument/instrument_export.h"
#include "editor/model/length.h"

namespace corvane::render {

// Works in order: fill the request from the options, refuse a bad length, dump or folder before
// any note is rendered, render under a signal watcher, then write the folder. Each early return
// before the write leaves the instrument folder unwritten.
int ExportInstrument(const Options& options, const Patch& cells) {
    auto fail = [](int status, const std::string& message) {
        std::cerr << "cvnrender: " << message << "\n";
        return status;
    };
    InstrumentRequest request;
    request.Cells = cells;
    request.Prefix = InstrumentPrefix(options.Project);
    request.LowKey = options.LowKey;
    request.HighKey = options.HighKey;
    request.Step = options.KeyStep;
    if (options.Length) {
        std::optional<std::int32_t> count = ParseSampleLength(*options.Length, options.Unit);
        if (!count)
            return fail(kExitUsage,
                        "--length takes a positive number of seconds, or of samples "
                        "with --unit samples");
        request.SampleCount = *count;
    } else {
        request.SampleCount = DefaultNoteSamples(cells);
    }
    // The dump number counts from 1 and indexes this list: with two File dumps, 2 picks dumps[1]
    // and 3 is refused. Without --dump, DumpCell keeps the request's default.
    const std::vector<int> dumps = FileDumpCells(cells);
    if (options.Dump) {
        if (*options.Dump > int(dumps.size()))
            return fail(kExitUsage, "--dump " + std::to_string(*options.Dump) +
                                        ": the project has " + std::to_string(dumps.size()) +
                                        " File dumps");
        request.DumpCell = dumps[*options.Dump - 1];
    }
    // Refused before anything is rendered, and again at the end in case it appeared meanwhile.
    std::string why;
    switch (CheckInstrumentFolder(*options.Instrument, options.Force, &why)) {
        case InstrumentWrite::Done:
            break;
        case InstrumentWrite::Exists:
            return fail(kExitUsage, why + "; --force replaces it");
        case InstrumentWrite::Failed:
            return fail(kExitUsage, why);
    }

    CatchTermination();
    std::atomic<bool> cancel{false}, done{false};
    // RenderInstrument holds this thread until it returns, so a second thread looks for a caught
    // signal every 20 ms and turns it into the cancel flag the render is given.
    std::thread watcher([&] {
        while (!done.load()) {
            if (CaughtTermination() != 0) cancel = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // The carriage return redraws the count over the last one; with no line end to push it out,
    // each update needs the flush.
    const InstrumentRender render = RenderInstrument(request, &cancel, [](int note, int total) {
        std::cout << "\rNote " << note << " of " << total << std::flush;
    });
    // The watcher uses this function's locals, so it must be stopped and joined before any return
    // below; the join waits for about one sleep at most.
    done = true;
    watcher.join();
    std::cout << "\n" << std::flush;
    for (const std::string& skipped : render.Skipped)
        std::cerr << "cvnrender: left out: " << skipped << "\n";
    // Tested before render.Ok, so a cancelled render is reported as a signal, SIGINT (2) giving
    // 130, and not as a project that cannot be exported.
    if (int signal = CaughtTermination()) {
        std::cerr << "cvnrender: stopped by signal " << signal << "; nothing was written\n";
        return 128 + signal;
    }
    if (!render.Ok)
        return fail(kExitProject, options.Project + " cannot be exported: " + render.Problem);
    switch (WriteInstrument(render.Result, *options.Instrument, options.Force, &why)) {
        case InstrumentWrite::Done:
            break;
        case InstrumentWrite::Exists:
            return fail(kExitUsage, why + "; --force replaces it");
        case InstrumentWrite::Failed:
            return fail(kExitOutput, why + "; nothing was written");
    }
    // The folder is already written here, so kExitOutput from this line means only that the report
    // could not be printed.
    return PrintOut(InstrumentReport(render.Result) + "Instrument: " + *options.Instrument + "\n")
               ? 0
               : kExitOutput;
}

}  // namespace corvane::render

// Fuzz target: any bytes as a project file. Whatever the reader refuses leaves the cells as
// they were; whatever it accepts is written and read again unchanged, and its sample file names
// either pass the name check or have the description refused: none ever reaches the engine.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/model/description_writer.h"
#include "editor/model/patch.h"
#include "editor/model/project_file.h"
#include "editor/model/sample_file_name.h"

namespace {

using namespace corvane;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
}

// Cells a failed read must leave alone: not empty, so that a partial commit would show.
Patch Sentinel() {
    Patch cells = EmptyPatch();
    PlaceModule(cells, 0, kOscillator);
    PlaceModule(cells, 7, kFileDump);
    cells[7].SampleFileName = "sentinel.wav";
    return cells;
}

// An accepted patch goes to the writer: a name that fails the check must have it refused, with
// nothing written; one that is written holds every name whole on its own module line.
void CheckSampleFileNames(Patch cells) {
    bool badName = false;
    for (const CellRecord& cell : cells)
        if (cell.TypeCode == kFileDump && !SampleFileNameProblem(cell.SampleFileName).empty())
            badName = true;
    const Description description = BuildDescription(cells, 100, "/fuzz/samples");
    if (badName && !description.Refused()) Broken("an unusable sample file name was not refused");
    if (description.Refused()) {
        if (!description.ModuleText.empty() || !description.ConnectionText.empty())
            Broken("a refused description holds entries");
        std::string why;
        // A folder that cannot exist: a writer that tried to write would say something else.
        if (WriteDescription(description, "/nonexistent/fuzz/~cvn0001.tmp", &why) ||
            why != RefusalText(description))
            Broken("a refused description was written");
        return;
    }
    // Split at the separators, each entry must be free of control characters.
    std::size_t entries = 0;
    std::string_view rest = description.ModuleText;
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        for (char c : rest.substr(0, end))
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                Broken("a module entry holds a control character");
        ++entries;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    }
    if (entries != static_cast<std::size_t>(description.ModuleCount))
        Broken("the module entries do not match the module count");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Patch sentinel = Sentinel();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    Patch cells = sentinel;
    std::string why;
    const FileResult result = DecodeProject(bytes, cells, &why);
    if (result != FileResult::Done) {
        if (!SamePatch(cells, sentinel)) Broken("a refused file changed the cells");
        if (why.empty()) Broken("a refusal without a reason");
        if (result != FileResult::Error && result != FileResult::NotProjectFile)
            Broken("an unexpected result code");
        return 0;
    }

    std::string written;
    if (!EncodeProject(cells, written, &why)) Broken("accepted cells cannot be written");
    Patch again = sentinel;
    if (DecodeProject(written, again, &why) != FileResult::Done)
        Broken("a written project is refused");
    if (!SamePatch(cells, again)) Broken("a written project reads back differently");
    std::string rewritten;
    if (!EncodeProject(again, rewritten) || rewritten != written) Broken("writing is not stable");
    CheckSampleFileNames(cells);
    return 0;
}

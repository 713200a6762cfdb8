// Fuzz target: any bytes as a project file. Whatever the reader refuses leaves the cells as
// they were; whatever it accepts is written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "patch.h"
#include "project_file.h"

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
    if (!EncodeProject(again, rewritten) || rewritten != written)
        Broken("writing is not stable");
    return 0;
}

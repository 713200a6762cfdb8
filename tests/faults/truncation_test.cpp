// Every prefix of a valid description and of a valid project file: a defined result, never a
// half-read one. The sanitizer build runs the same sweeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "description_reader.h"
#include "editor/model/description_writer.h"
#include "editor/model/project_file.h"

namespace corvane {
namespace {

// Loads example files into memory, cuts each at one length after another and checks what comes of
// the piece. Descriptions pass through DescriptionReader, module section first and connection
// section second, and a cut one must either read whole or say what is missing. Project files pass
// through DecodeProject, which must refuse each cut one and leave the given patch as it was. The
// pieces are views into the loaded bytes, so the loaded text has to outlive them.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct NamedText {
    std::string name;
    std::string bytes;
};

// Looks in the folder itself, not in its subfolders, and the extension must match with its dot.
// Directory order is unspecified, so the tests trace failures by file name.
std::vector<NamedText> FilesIn(const char* folder, const char* extension) {
    std::vector<NamedText> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == extension)
            files.push_back({entry.path().filename().string(), ReadBytes(entry.path())});
    return files;
}

class CountingSink final : public ModuleSink {
  public:
    void KeepModule(int, const ModuleEntry&, const RunHeader&) override { ++created; }
    int created = 0;
};

// The descriptions of the bundled examples and benchmarks, and what the writer makes of each
// example project.
std::vector<NamedText> Descriptions() {
    std::vector<NamedText> texts = FilesIn(CORVANE_EXAMPLES_DIR, ".txt");
    for (NamedText& bench : FilesIn(CORVANE_BENCH_PATCHES, ".txt")) texts.push_back(bench);
    for (const NamedText& project : FilesIn(CORVANE_EXAMPLES_DIR, ".CVN")) {
        Patch cells = EmptyPatch();
        EXPECT_EQ(DecodeProject(project.bytes, cells), FileResult::Done) << project.name;
        texts.push_back({project.name + " as written",
                         DescriptionText(BuildDescription(cells, 44100, "/tmp/samples"))});
    }
    return texts;
}

// Where the last number of the text begins: only a prefix that reaches into it can be read
// whole (as a shorter last number).
std::size_t LastNumberStart(const std::string& text) {
    // In "1 0 12" the last digit is at 5 and the last non-digit before it at 3, so the number
    // starts at 4: five bytes, "1 0 1", may read whole, four may not.
    std::size_t end = text.find_last_of("0123456789");
    std::size_t start = text.find_last_not_of("0123456789", end);
    return start == std::string::npos ? 0 : start + 1;
}

TEST(Truncation, EveryPrefixOfADescriptionEndsEarlyOrReadsWhole) {
    for (const NamedText& text : Descriptions()) {
        SCOPED_TRACE(text.name);
        ASSERT_GT(text.bytes.size(), 10u);
        const std::size_t lastNumber = LastNumberStart(text.bytes);
        // The bound includes the full size, so the uncut text is tried too.
        for (std::size_t length = 0; length <= text.bytes.size(); ++length) {
            const std::string_view prefix = std::string_view(text.bytes).substr(0, length);
            StringTextSource source(prefix);
            DescriptionReader reader(source);
            CountingSink sink;
            RunHeader header;
            ConnectionSpecs connections;
            // The connection section is tried only once the module section has succeeded, because
            // both take their text from the same source in turn.
            const bool whole = reader.ReadModuleSection(header, sink) &&
                               reader.ReadConnectionSection(header, connections);
            if (whole) {
                EXPECT_GT(length, lastNumber) << "a prefix of " << length << " bytes read whole";
                EXPECT_EQ(sink.created, header.ModuleCount);
            } else {
                const std::string error = reader.Error();
                EXPECT_NE(error.find("the description ends early: "), std::string::npos)
                    << length << " bytes: " << error;
                EXPECT_NE(error.find(" is missing"), std::string::npos) << error;
            }
        }
    }
}

TEST(Truncation, EveryPrefixOfAProjectFileIsRefusedAndChangesNothing) {
    const std::vector<NamedText> projects = FilesIn(CORVANE_EXAMPLES_DIR, ".CVN");
    ASSERT_FALSE(projects.empty());
    for (const NamedText& project : projects) {
        SCOPED_TRACE(project.name);
        Patch original = EmptyPatch();
        // Decoding the uncut file first shows that the refusals below come from the cut.
        ASSERT_EQ(DecodeProject(project.bytes, original), FileResult::Done);
        const Patch before = EmptyPatch();
        // Two bytes precede the signature. Lengths 0 and 1 end before it, lengths from 2 to
        // signatureEnd - 1 cut into it, and from signatureEnd on it is whole and the loss lies in
        // what follows.
        const std::size_t signatureEnd = 2 + std::string(kProjectSignature).size();
        for (std::size_t length = 0; length < project.bytes.size(); ++length) {
            // A fresh copy for each length keeps a change made by one decode from showing up in
            // the next.
            Patch cells = before;
            std::string why;
            const FileResult result =
                DecodeProject(std::string_view(project.bytes).substr(0, length), cells, &why);
            EXPECT_TRUE(SamePatch(cells, before)) << length << " bytes";
            if (length < 2) {
                EXPECT_EQ(result, FileResult::Error) << length;
                EXPECT_EQ(why, "the file ends before its signature");
            } else if (length < signatureEnd) {
                EXPECT_EQ(result, FileResult::NotProjectFile) << length;  // a cut signature
            } else {
                EXPECT_EQ(result, FileResult::Error) << length;
                EXPECT_NE(why.find("the file ends early"), std::string::npos) << length << why;
            }
        }
    }
}

}  // namespace
}  // namespace corvane

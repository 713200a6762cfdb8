// Tests of the checked-in example projects: current with their generator, and stable on a round
// trip.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/model/length.h"
#include "editor/model/paths.h"
#include "editor/model/project_file.h"
#include "editor/model/validation.h"
#include "example_patches.h"
#include "temp_folder.h"

namespace corvane {
namespace {

TEST(Examples, CheckedInFilesMatchTheGenerator) {
    auto examples = examples::ExampleProjects();
    ASSERT_GE(examples.size(), 4u);
    for (const auto& example : examples) {
        const std::string path = JoinPath(CORVANE_EXAMPLES_DIR, example.FileName);
        std::string generated;
        ASSERT_TRUE(EncodeProject(example.Cells, generated));
        EXPECT_EQ(testing_support::ReadBytes(path), generated)
            << path << " is stale: run make_examples " << CORVANE_EXAMPLES_DIR;
    }
}

TEST(Examples, ReadWriteReadIsIdentical) {
    testing_support::TempFolder folder;
    for (const auto& example : examples::ExampleProjects()) {
        const std::string path = JoinPath(CORVANE_EXAMPLES_DIR, example.FileName);
        Patch first = EmptyPatch();
        ASSERT_EQ(ReadProjectFile(path, first), FileResult::Done) << path;
        // Examples may sit in a folder of their own; the copy goes beside the others.
        const std::string copy =
            folder / std::filesystem::path(example.FileName).filename().string();
        ASSERT_EQ(WriteProjectFile(copy, first), FileResult::Done);
        Patch second = EmptyPatch();
        ASSERT_EQ(ReadProjectFile(copy, second), FileResult::Done);
        EXPECT_TRUE(SamePatch(first, second)) << path;
        EXPECT_EQ(testing_support::ReadBytes(copy), testing_support::ReadBytes(path)) << path;
        EXPECT_EQ(ValidationReport(first), "No problems detected.") << path;
        // The projects at the top render without a length; the instrument's has nothing that
        // moves, so nothing to propose one, and is exported with a length of its own.
        const bool topLevel = example.FileName.find('/') == std::string::npos;
        EXPECT_EQ(DefaultSampleLength(first).has_value(), topLevel) << path;
    }
}

}  // namespace
}  // namespace corvane

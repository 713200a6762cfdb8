// Tests of the checked-in example projects: current with their generator, and stable on a round
// trip.
#include <gtest/gtest.h>

#include "example_patches.h"
#include "length.h"
#include "paths.h"
#include "project_file.h"
#include "temp_folder.h"
#include "validation.h"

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
        const std::string copy = folder / example.FileName;
        ASSERT_EQ(WriteProjectFile(copy, first), FileResult::Done);
        Patch second = EmptyPatch();
        ASSERT_EQ(ReadProjectFile(copy, second), FileResult::Done);
        EXPECT_TRUE(SamePatch(first, second)) << path;
        EXPECT_EQ(testing_support::ReadBytes(copy), testing_support::ReadBytes(path)) << path;
        EXPECT_EQ(ValidationReport(first), "No problems detected.") << path;
        EXPECT_TRUE(DefaultSampleLength(first)) << path;
    }
}

}  // namespace
}  // namespace corvane

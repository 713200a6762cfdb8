// Tests of the validation report: its lines and their order.
#include "editor/model/validation.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(Validation, Reports) {
    struct Case {
        const char* name;
        Patch patch;
        std::string report;
    };
    Patch empty = EmptyPatch();

    Patch dumpOnly = EmptyPatch();
    PlaceModule(dumpOnly, 4, kFileDump);

    Patch lfo = dumpOnly;
    PlaceModule(lfo, 2, kOscillator);
    lfo[2].Identifier = "LFO";

    Patch selfFed = dumpOnly;
    PlaceModule(selfFed, 7, kOscillator);
    selfFed[7].InputSource[2] = {7, 1};

    // No File dump; unlabelled modules at cells 8 and 1 whose outputs feed nothing; cell 3 feeds
    // cell 1 through its sync output.
    Patch order = EmptyPatch();
    PlaceModule(order, 8, kLowPassFilter);
    PlaceModule(order, 1, kLowPassFilter);
    PlaceModule(order, 3, kOscillator);
    order[1].InputSource[1] = {3, 2};

    const Case cases[] = {
        {"empty patch", empty, "WARNING: No File Dump module detected"},
        {"single file dump", dumpOnly, "No problems detected."},
        {"labelled module", lfo, "WARNING: Module [ 1, 3] (LFO) has no outputs connected"},
        {"feeds only itself", selfFed, "No problems detected."},
        {"file dump warning first, then cell order", order,
         "WARNING: No File Dump module detected\r\n"
         "WARNING: Module [ 1, 2] has no outputs connected\r\n"
         "WARNING: Module [ 2, 4] has no outputs connected"},
    };
    for (const Case& c : cases) EXPECT_EQ(ValidationReport(c.patch), c.report) << c.name;
    EXPECT_TRUE(ValidationWarnings(dumpOnly).empty());
}

}  // namespace
}  // namespace corvane

// Tests of what the engine would refuse in a patch: the sentences, the validation lines they
// become, and the writer refusing the same patches.
#include "editor/model/render_problems.h"

#include <gtest/gtest.h>

#include "editor/model/description_writer.h"
#include "editor/model/validation.h"

namespace corvane {
namespace {

// An oscillator in cell 0, modulated by the envelope "Env" in cell 1, feeding a File dump in
// cell 5: nothing to report.
Patch Base() {
    Patch patch = EmptyPatch();
    PlaceModule(patch, 0, kOscillator);
    PlaceModule(patch, 1, kEnvelopeGenerator);
    patch[1].Identifier = "Env";
    // Input 2 of the oscillator takes output 1 of the envelope, so the envelope's output is in use
    // and validation has nothing to warn about.
    patch[0].InputSource[2] = {1, 1};
    PlaceModule(patch, 5, kFileDump);
    patch[5].SampleFileName = "OUT.WAV";
    patch[5].InputSource[1] = {0, 1};
    return patch;
}

// Each case changes one fresh base patch and lists the exact sentences expected, in order. The
// loop below then holds RenderProblems, the validation warnings and the writer's refusals to that
// same list, so a changed sentence has to change in all three.
TEST(RenderProblems, EachRefusedValueNamesItsModule) {
    struct Case {
        const char* name;
        Patch patch;
        std::vector<std::string> problems;
    };
    std::vector<Case> cases;
    // change is auto because every lambda has its own type. Each call starts from a new Base(), so
    // no case sees another's changes.
    auto add = [&](const char* name, auto change, std::vector<std::string> problems) {
        Patch patch = Base();
        change(patch);
        cases.push_back({name, patch, problems});
    };
    add("nothing wrong", [](Patch&) {}, {});
    // The label is row and column, counted from 1 with five cells to a row: cell 1 is [ 1, 2],
    // cell 5 is [ 2, 1] and cell 9 is [ 2, 5].
    add("nine steps", [](Patch& p) { p[1].Params[kEnvStepCount] = 9; },
        {"Module [ 1, 2] (Env) has an envelope of 9 steps, more than 8"});
    add("negative step count", [](Patch& p) { p[1].Params[kEnvStepCount] = -1; },
        {"Module [ 1, 2] (Env) has an envelope of -1 steps, fewer than 0"});
    add("used steps of 0 and -5 ms; an unused one of 0 ms is no matter",
        [](Patch& p) {
            // With three steps the times at offsets 0 to 2 are used. Offsets 1 and 2 are reported
            // as steps 2 and 3, since the sentences count from 1; the 0 at offset 3 lies past the
            // count and is ignored.
            p[1].Params[kEnvStepCount] = 3;
            p[1].Params[kEnvFirstTime + 1] = 0;
            p[1].Params[kEnvFirstTime + 2] = -5;
            p[1].Params[kEnvFirstTime + 3] = 0;
        },
        {"Module [ 1, 2] (Env) has envelope step 2 lasting 0 ms, less than 1 ms",
         "Module [ 1, 2] (Env) has envelope step 3 lasting -5 ms, less than 1 ms"});
    add("no steps at all",
        [](Patch& p) {
            p[1].Params[kEnvStepCount] = 0;
            for (int j = 0; j < kEnvMaxSteps; ++j) p[1].Params[kEnvFirstTime + j] = 0;
        },
        {});
    add("waveform 4", [](Patch& p) { p[0].Params[kOscWaveform] = 4; },
        {"Module [ 1, 1] has the unknown waveform code 4"});
    add("waveform -1", [](Patch& p) { p[0].Params[kOscWaveform] = -1; },
        {"Module [ 1, 1] has the unknown waveform code -1"});
    add("levels just outside full scale, in a used and an unused input",
        [](Patch& p) {
            // The limits themselves are allowed: 12001 and -12001 are reported, 12000 and -12000
            // are not. Sentences come in cell order, so cell 0 is named before cell 5.
            p[0].InputLevel[3] = 12001;
            p[5].InputLevel[4] = -12001;
            p[0].InputLevel[4] = 12000;
            p[0].InputLevel[5] = -12000;
        },
        {"Module [ 1, 1] has input 3 at the constant level 12001, outside -12000 to 12000",
         "Module [ 2, 1] has input 4 at the constant level -12001, outside -12000 to 12000"});
    add("unknown module type", [](Patch& p) { p[9].TypeCode = 3; },
        {"Module [ 2, 5] has the unknown module type 3"});
    add("connections to no output",
        [](Patch& p) {
            // Three ways to miss an output: a module without that output number, a cell inside the
            // grid with no module (cell 8 is [ 2, 4]), and an index past the grid, which has no
            // row and column and so is given as a bare number.
            p[0].InputSource[1] = {1, 3};
            p[0].InputSource[4] = {8, 1};
            p[0].InputSource[5] = {12, 1};
        },
        {"Module [ 1, 1] has input 1 connected to output 3 of Module [ 1, 2] (Env), which has "
         "outputs 1 and 2",
         "Module [ 1, 1] has input 4 connected to an empty cell, Module [ 2, 4]",
         "Module [ 1, 1] has input 5 connected to cell 12, outside the grid"});
    add("three File dumps, one file",
        [](Patch& p) {
            // With cells 5, 6 and 7 sharing a name, each later module is paired with the first one
            // only. That makes two sentences, not the three that every pair would give.
            for (int k : {6, 7}) {
                PlaceModule(p, k, kFileDump);
                p[k].SampleFileName = "OUT.WAV";
                p[k].InputSource[1] = {0, 1};
            }
            p[7].Identifier = "Copy";
        },
        {"Module [ 2, 1] and Module [ 2, 2] write the same sample file \"OUT.WAV\"",
         "Module [ 2, 1] and Module [ 2, 3] (Copy) write the same sample file \"OUT.WAV\""});
    add("names that differ in case are two files",
        [](Patch& p) {
            PlaceModule(p, 6, kFileDump);
            p[6].SampleFileName = "out.wav";
            p[6].InputSource[1] = {0, 1};
        },
        {});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RenderProblems(c.patch), c.problems);

        // The report ends with the same sentences as warnings, and says there are no problems
        // only when there are none.
        const std::vector<std::string> warnings = ValidationWarnings(c.patch);
        // Stops here if there are too few warnings, as the unsigned subtraction below would
        // otherwise wrap. Other warnings may come first, so the lists are aligned at their ends:
        // with 3 warnings and 2 problems, problem 0 is compared with warning 1.
        ASSERT_GE(warnings.size(), c.problems.size());
        for (std::size_t n = 0; n < c.problems.size(); ++n)
            EXPECT_EQ(warnings[warnings.size() - c.problems.size() + n],
                      "WARNING: " + c.problems[n]);
        if (c.problems.empty()) {
            EXPECT_EQ(ValidationReport(c.patch), kNoProblemsText);
        }

        // BuildDescription writes into the patch it is given, and c is const, so it gets a copy.
        Patch forWriter = c.patch;
        const Description d = BuildDescription(forWriter, 100, "/snd");
        EXPECT_EQ(d.Refusals, c.problems);
        // A refused patch yields no module text at all, and an accepted one always yields some.
        EXPECT_EQ(d.ModuleText.empty(), d.Refused());
    }
}

TEST(RenderProblems, UnknownTypeIsReportedAfterItsMissingOutputs) {
    // A cell of an unknown type still counts as a module whose outputs feed nothing; its other
    // values mean nothing and are not looked at.
    Patch patch = Base();
    patch[9].TypeCode = 3;
    // Far outside the 12000 limit, yet absent from the report below: the values of an unknown type
    // are skipped.
    patch[9].InputLevel[1] = 20000;
    EXPECT_EQ(ValidationReport(patch),
              "WARNING: Module [ 2, 5] has no outputs connected\r\n"
              "WARNING: Module [ 2, 5] has the unknown module type 3");
}

}  // namespace
}  // namespace corvane

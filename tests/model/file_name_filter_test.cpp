// Tests of the sample file name filter.
#include "editor/model/file_name_filter.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Checks the filter for single keys and for whole insertions, both judged against the text already
// in the box: letters come out upper case, and a dot passes only while there is none yet.
TEST(FileNameFilter, Keys) {
    struct Case {
        char key;
        const char* box;
        std::optional<char> result;
    };
    const Case cases[] = {
        {'s', "", 'S'},  {'Z', "", 'Z'},    {'7', "", '7'},   {'_', "", '_'},
        {'.', "A", '.'}, {'.', "A.B", {}},  {'-', "", {}},    {' ', "", {}},
        {'/', "", {}},   {'\b', "A", '\b'}, {'\xe9', "", {}}, {'~', "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameKey(c.key, c.box), c.result) << "key " << int(c.key) << " box " << c.box;
}

TEST(FileNameFilter, InsertedText) {
    EXPECT_EQ(FilterFileNameInsert("", "sound.wav"), "SOUND.WAV");
    EXPECT_EQ(FilterFileNameInsert("", "a b.c.d"), "AB.CD");
    // The box already has its dot, so only the 1 is left of the insertion.
    EXPECT_EQ(FilterFileNameInsert("X.WAV", ".1"), "1");
    EXPECT_EQ(FilterFileNameInsert("", "line\nend\t"), "LINEEND");
    EXPECT_EQ(FilterFileNameInsert("", "../etc"), ".ETC");
}

}  // namespace
}  // namespace corvane

// The description grammar: layouts that read alike, the sample file path, and refused input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description_reader.h"

namespace corvane {
namespace {

// Entries are kept in the order of the calls and the index is ignored, so entries[i] is module i
// as long as the reader hands modules over in order.
struct Recording final : ModuleSink {
    std::vector<ModuleEntry> entries;
    void KeepModule(int, const ModuleEntry& entry, const RunHeader&) override {
        entries.push_back(entry);
    }
};

// What one run of the reader left behind. The header, modules and inputs are filled in after a
// failure as well, so a test can look at what was read before the error; error stays empty on
// success.
struct Parsed {
    bool ok = false;
    std::string error;
    RunHeader header;
    std::vector<ModuleEntry> modules;
    std::vector<InputSpec> inputs;  // flattened, module by module
};

Parsed Parse(const std::string& text) {
    Parsed p;
    StringTextSource source(text);
    DescriptionReader reader(source);
    Recording sink;
    // The braces give the slots defined values, because the loop below copies them even when the
    // connection section was not read.
    ConnectionSpecs connections{};
    // The sections share one source and must be read in this order. After a refused module section
    // the && skips the connections, so Error() still tells of the first failure.
    p.ok = reader.ReadModuleSection(p.header, sink) &&
           reader.ReadConnectionSection(p.header, connections);
    if (!p.ok) p.error = reader.Error();
    p.modules = sink.entries;
    for (int i = 0; i < p.header.ModuleCount; ++i)
        for (const InputSpec& slot : connections.input[i]) p.inputs.push_back(slot);
    return p;
}

// Flattens the parsed values into one line, so that two layouts compare with a single string
// comparison and a mismatch prints readably. It leaves out ok and error, which callers check
// themselves. The quotes around the path make blanks at its ends visible.
std::string Summary(const Parsed& p) {
    std::string s =
        std::to_string(p.header.SampleCount) + "/" + std::to_string(p.header.ModuleCount);
    for (const ModuleEntry& m : p.modules) {
        s += " [" + std::to_string(m.typeCode) + " w" + std::to_string(m.waveform) + " b" +
             std::to_string(m.bipolar) + " f" + std::to_string(m.format) + " '" + m.path + "'";
        for (std::int16_t v : m.envelopeValues) s += " " + std::to_string(v);
        s += "]";
    }
    // Just the half of the slot that counts is printed: a constant 6900 gives " c6900", and a wire
    // to output 0 of module 0 gives " m0.0".
    for (const InputSpec& in : p.inputs)
        s += in.isConstant
                 ? " c" + std::to_string(in.value)
                 : " m" + std::to_string(in.sourceModule) + "." + std::to_string(in.sourceOutput);
    return s;
}

// Four modules: an oscillator, a filter, an envelope of two steps and a File dump with format 0.
// An envelope's line holds 18 numbers after its type: the step count, the start level and eight
// pairs of level and milliseconds. The last four lines wire five inputs a module, where 1
// introduces a constant and 0 a source module and its output.
const char* const Canonical =
    "44100\r\n4\r\n1 1 1\r\n5\r\n7 2 0 12000 1 6000 1 0 0 0 0 0 0 0 0 0 0 0 0\r\n"
    "16 0 D:\\SAMPLES\\TEST.WAV\r\n"
    "1 6900 1 0 1 0 1 6000 1 0\r\n0 0 0 1 6900 1 0 1 0 1 6000\r\n"
    "1 0 1 0 1 0 1 0 1 0\r\n0 1 0 1 0 1 0 1 0 1 0\r\n";

TEST(DescriptionReader, ReadsTheCanonicalLayout) {
    const Parsed p = Parse(Canonical);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.header.SampleCount, 44100);
    ASSERT_EQ(p.modules.size(), 4u);
    // The path was written with backslashes and is expected back with forward slashes.
    EXPECT_STREQ(p.modules[3].path, "D:/SAMPLES/TEST.WAV");
    // Index 0 is the step count and 1 the start level, so 2 is the level of the first step.
    EXPECT_EQ(p.modules[2].envelopeValues[2], 12000);
    // With five inputs a module, index 5 is input 0 of module 1 and index 15 is input 0 of module
    // 3, the two wired inputs of the text.
    EXPECT_FALSE(p.inputs[5].isConstant);
    EXPECT_EQ(p.inputs[15].sourceModule, 1);
}

TEST(DescriptionReader, LayoutsThatReadAlike) {
    // This test shows only that the layouts agree with one another; that the canonical text is
    // read correctly rests on the test before it.
    const std::string reference = Summary(Parse(Canonical));
    struct Case {
        const char* name;
        std::string text;
    };
    // The path runs to the end of its line, which is why even the one-line layout breaks after it.
    // In the case with the plus sign, the byte 0x1A touches the last 0, so the number must end
    // there and the rest must not be looked at. A word put after \x1A must not begin with a
    // hexadecimal digit, or the compiler would take that letter into the escape.
    const Case cases[] = {
        {"line feeds only",
         "44100\n4\n1 1 1\n5\n7 2 0 12000 1 6000 1 0 0 0 0 0 0 0 0 0 0 0 0\n16 0 "
         "D:\\SAMPLES\\TEST.WAV\n"
         "1 6900 1 0 1 0 1 6000 1 0\n0 0 0 1 6900 1 0 1 0 1 6000\n1 0 1 0 1 0 1 0 1 0\n0 1 0 1 0 1 "
         "0 1 0 1 0\n"},
        {"all on one line but the path",
         "44100 4 1 1 1 5 7 2 0 12000 1 6000 1 0 0 0 0 0 0 0 0 0 0 0 0 16 0 D:\\SAMPLES\\TEST.WAV\n"
         "1 6900 1 0 1 0 1 6000 1 0 0 0 0 1 6900 1 0 1 0 1 6000 1 0 1 0 1 0 1 0 1 0 0 1 0 1 0 1 0 "
         "1 0 1 0"},
        {"one number a line, tabs, path on its own line",
         "44100\n\n4\n1\n1\n1\n5\n7\t2\t0\t12000\t1\t6000\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n1"
         "6\n0\n"
         "D:\\SAMPLES\\TEST.WAV\n1\n6900\n1 0 1 0 1 6000 1 0\n0 0 0 1 6900 1 0 1 0 1 6000\n"
         "1 0 1 0 1 0 1 0 1 0\n0 1 0 1 0 1 0 1 0 1 0"},
        {"stray carriage returns and a plus sign",
         "44100\r\r\n+4\r\n1 1 1\r\n5\r\n7 2 0 12000 1 6000 1 0 0 0 0 0 0 0 0 0 0 0 0\r\n"
         "16 0 D:\\SAMPLES\\TEST.WAV\r\n1 6900 1 0 1 0 1 6000 1 0\r\n0 0 0 1 6900 1 0 1 0 1 "
         "6000\r\n"
         "1 0 1 0 1 0 1 0 1 0\r\n0 1 0 1 0 1 0 1 0 1 0\x1Agarbage after the end mark"},
        {"anything after the connections is never read",
         std::string(Canonical) + "junk 99999999999"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_TRUE(p.ok) << c.name << ": " << p.error;
        EXPECT_EQ(Summary(p), reference) << c.name;
    }
}

TEST(DescriptionReader, SampleFilePaths) {
    struct Case {
        const char* name;
        std::string afterFormat;
        std::string path;
    };
    // Both lengths must be accepted whole; one character more than MaxSamplePathLength is among
    // the refused cases further down.
    const std::string longest(79, 'p');
    const std::string platformLongest(MaxSamplePathLength, 'q');
    // A single separator, blank or line end, is dropped after the format code and the rest of the
    // line is the path. Two blanks therefore leave one at the front, and a blank followed by a
    // line end gives an empty path, which is accepted.
    const Case cases[] = {
        {"one blank", " out.wav\n", "out.wav"},
        {"line end", "\nout.wav\n", "out.wav"},
        {"two blanks keep one", "  out.wav\n", " out.wav"},
        {"blanks inside and at the end", " my take 1.wav  \n", "my take 1.wav  "},
        {"backslashes", " C:\\a\\b c\\d.raw\r\n", "C:/a/b c/d.raw"},
        {"blank then line end is empty", " \n", ""},
        {"old limit of 79", " " + longest + "\n", longest},
        {"platform limit", " " + platformLongest + "\n", platformLongest},
    };
    for (const Case& c : cases) {
        // One sample, one File dump, then its five inputs as constant 0, so that the path is the
        // one thing that differs between cases.
        const Parsed p = Parse("1 1 16 0" + c.afterFormat + "1 0 1 0 1 0 1 0 1 0\n");
        EXPECT_TRUE(p.ok) << c.name << ": " << p.error;
        ASSERT_EQ(p.modules.size(), 1u) << c.name;
        EXPECT_EQ(std::string(p.modules[0].path), c.path) << c.name;
    }
}

// The end of input ends the path as a line end would, so the module is already handed to the sink
// when the missing connections are noticed.
TEST(DescriptionReader, PathAtTheEndOfInputIsOpenedThenTheConnectionsAreMissing) {
    const Parsed p = Parse("1 1 16 1 out.raw");
    ASSERT_EQ(p.modules.size(), 1u);
    EXPECT_STREQ(p.modules[0].path, "out.raw");
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error,
              "line 1: the description ends early: the flag of input 0 of module 0 is missing");
}

// Messages are compared whole, so a change to the reader's wording, to the line it reports or to
// its order of checks shows up here.
TEST(DescriptionReader, RefusesMalformedInputSayingWhatAndWhere) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string inputs = "1 0 1 0 1 0 1 0 1 0\n";
    const Case cases[] = {
        {"", "line 1: the description ends early: the sample count is missing"},
        {"100\n1\n1 1\n",
         "line 4: the description ends early: the bipolar flag of module 0 is missing"},
        {"100 x", "line 1: expected a number for the module count, found 'x'"},
        {"100 -", "line 1: the description ends early: the module count is missing"},
        {"100 1 1 1 1 " + inputs.substr(0, 8) + "z",
         "line 1: expected a number for the flag of input 2 of module 0, found 'z'"},
        {"100 1 1 1\xff",
         "line 1: expected a number for the bipolar flag of module 0, found the byte 0xFF"},
        {"3000000000 0",
         "line 1: the sample count: 3000000000 does not fit in -2147483648 to 2147483647"},
        {"99999999999999999999 0", "line 1: the sample count: the number has too many digits"},
        {"1 1 1 70000 1",
         "line 1: the waveform code of module 0: 70000 does not fit in -32768 to 32767"},
        {"-5 0", "line 1: negative sample count -5"},
        {"10 11", "line 1: module count 11 is outside 0 to 10"},
        {"10 -1", "line 1: module count -1 is outside 0 to 10"},
        {"10\n1\n\n9 1 1", "line 4: unknown module type 9"},
        {"10 1 0", "line 1: unknown module type 0"},
        {"10 1 1 4 1", "line 1: module 0: unknown waveform 4"},
        {"10 1 1 -1 1", "line 1: module 0: unknown waveform -1"},
        {"10 1 7 9 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1",
         "line 1: module 0: envelope step count 9 is outside 0 to 8"},
        {"10 1 7 -1 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1",
         "line 1: module 0: envelope step count -1 is outside 0 to 8"},
        {"10 1 7 2 0 1 5 1 0 0 0 0 0 0 0 0 0 0 0 0 0",
         "line 1: module 0: envelope step 2 lasts 0 ms, less than 1 ms"},
        {"10 1 5 1 12001 1 0 1 0 1 0 1 0",
         "line 1: module 0 input 0: constant 12001 is outside -12000 to 12000"},
        {"10 1 5 1 0 1 0 1 0 1 -12001 1 0",
         "line 1: module 0 input 3: constant -12001 is outside -12000 to 12000"},
        {"10 1 5 0 10 0", "line 1: module 0 input 0: source module 10 is outside 0 to 9"},
        {"10 1 5 0 -1 0", "line 1: module 0 input 0: source module -1 is outside 0 to 9"},
        {"10 1 5 1 0 0 0 2", "line 1: module 0 input 1: source output 2 is neither 0 nor 1"},
        {"2147483630 1 16 0 x.wav\n",
         "line 1: module 0: 2147483630 samples do not fit a WAV file's header"},
        {"1 1 16 0 " + std::string(MaxSamplePathLength + 1, 'x') + "\n",
         "line 1: the sample file path of module 0 is longer than 4095 characters"},
        {std::string("1 1 16 0 a\0b\n", 13),
         "line 1: the sample file path of module 0 holds a zero byte"},
        // The input ends where the path's line should be read: nothing is there, not even
        // an empty line, so no sample file may be opened for it.
        {"1 1 16 0",
         "line 1: the description ends early: the sample file path of module 0 is missing"},
        {"1 1 16 0 ",
         "line 1: the description ends early: the sample file path of module 0 is missing"},
        {"1 1 16 0\r\n",
         "line 2: the description ends early: the sample file path of module 0 is missing"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_EQ(p.error, c.error) << c.text;
    }
}

// The counterpart of the refused cases: values on the last permitted side of the limits. A WAV
// file of 2147483629 samples needs a size field of 2 * 2147483629 + 36 = 4294967294, which fits 32
// bits; one sample more gives 4294967296, which does not.
TEST(DescriptionReader, AcceptsTheEdgesOfEveryRange) {
    // A wire may name module 9 in a description of one module, since the source is checked against
    // the ten slots and not against the module count. A bipolar flag of -7 is accepted too.
    const char* accepted[] = {
        "0 0",
        "2147483647 0",
        "2147483647 1 16 3 x.raw\n1 0 1 0 1 0 1 0 1 0",  // a raw file takes any count
        "2147483629 1 16 0 x.wav\n1 0 1 0 1 0 1 0 1 0",
        "5 1 7 8 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n0 9 1 1 -12000 1 12000 0 0 0 0 0 1",
        "5 1 7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n1 0 1 0 1 0 1 0 1 0",  // unused steps unchecked
        "5 1 1 3 -7\n1 0 1 0 1 0 1 0 1 0",
    };
    for (const char* text : accepted) {
        const Parsed p = Parse(text);
        EXPECT_TRUE(p.ok) << text << ": " << p.error;
    }
}

}  // namespace
}  // namespace corvane

// Test helper: readers of the instrument's files written from the formats' public descriptions,
// not from the writer: an SFZ checker (headers, opcodes, keys, loops, sample paths) and a
// SoundFont 2 reader that checks the RIFF layout, the records' sizes and terminals, and the
// rules for zones, samples and loops.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace corvane::testing_support {

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string, which the size checks of WavSamples and ReadSoundFont then refuse.
inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each byte goes through uint8_t first, since a plain char may be signed and a byte such as 0xAC
// would otherwise smear ones over the higher bits. The bytes 44 AC 00 00 give 44100. There is no
// bounds check: at + 3 must lie within b.
inline std::uint32_t Le32(const std::string& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
inline std::uint16_t Le16(const std::string& b, std::size_t at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// The samples of a 16-bit mono 44100 Hz PCM WAV file with a plain 44-byte header; empty, with
// why set, for anything else.
inline std::vector<std::int16_t> WavSamples(const std::filesystem::path& path, std::string* why) {
    const std::string b = FileText(path);
    std::vector<std::int16_t> samples;
    // The length test must stay first, as the others read at fixed offsets up to byte 43. Both
    // stated sizes must match the file: 3000 samples make 6000 bytes of data, a file of 6044 bytes
    // and a RIFF size of 6036. Any extra chunk before or after the data fails.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
        Le16(b, 20) != 1 || Le16(b, 22) != 1 || Le32(b, 24) != 44100 || Le16(b, 34) != 16 ||
        b.compare(36, 4, "data") != 0 || Le32(b, 40) != b.size() - 44 ||
        Le32(b, 4) != b.size() - 8) {
        *why = path.string() + " is not a 16-bit mono 44100 Hz WAV file";
        return samples;
    }
    // A header with no data after it passes, so the result is empty while why stays untouched.
    // SfzProblems uses that to tell an empty file from a wrong one.
    for (std::size_t at = 44; at + 1 < b.size(); at += 2)
        samples.push_back(static_cast<std::int16_t>(Le16(b, at)));
    return samples;
}

// One region as SfzProblems leaves it, its values still text.
struct SfzRegion {
    std::map<std::string, std::string> opcodes;  // the group's, overridden by the region's
    // A missing opcode gives otherwise; -1 can mark absence because the checker accepts digits
    // only, so no valid value is negative. A value std::stoi cannot convert throws.
    int Number(const std::string& name, int otherwise = -1) const {
        auto it = opcodes.find(name);
        return it == opcodes.end() ? otherwise : std::stoi(it->second);
    }
};

// Reads an SFZ file and lists every rule broken: headers are <control>, <global>, <master>,
// <group> and <region>; opcodes are name=value, known and of valid values; "//" starts a
// comment; a region has a sample, a path relative to the file's folder with '/' between
// names, which exists and is a WAV file; lokey <= pitch_keycenter-independent hikey, keys
// 0 ... 127; loops lie within the sample; the regions' key ranges cover from the lowest to
// the highest key with neither gap nor overlap.
inline std::vector<std::string> SfzProblems(const std::filesystem::path& sfz,
                                            std::vector<SfzRegion>* regionsOut = nullptr) {
    std::vector<std::string> problems;
    const std::string text = FileText(sfz);
    const std::set<std::string> headers = {"control", "global", "master", "group", "region"};
    const std::set<std::string> keyOpcodes = {"lokey", "hikey", "pitch_keycenter", "key"};
    const std::set<std::string> numberOpcodes = {"loop_start", "loop_end", "lovel", "hivel"};
    const std::set<std::string> loopModes = {"no_loop", "one_shot", "loop_continuous",
                                             "loop_sustain"};
    // Opcodes seen since the last <group>. Each <region> starts from a copy of them, so one group
    // serves many regions and a new <group> header starts from nothing.
    std::map<std::string, std::string> group;
    std::vector<SfzRegion> regions;
    std::string header;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    auto where = [&] { return "line " + std::to_string(lineNumber) + ": "; };
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (auto comment = line.find("//"); comment != std::string::npos) line.erase(comment);
        std::istringstream words(line);
        std::string word;
        // Words end at white space, so a sample name with a space falls apart: "sample=my pad.wav"
        // gives "sample=my" and "pad.wav", and the second is reported as no opcode.
        while (words >> word) {
            if (word.front() == '<') {
                if (word.back() != '>' || !headers.count(word.substr(1, word.size() - 2))) {
                    problems.push_back(where() + "unknown header " + word);
                    // The header in force stays as it was, so opcodes after an unknown header
                    // still count for the one before it.
                    continue;
                }
                header = word.substr(1, word.size() - 2);
                if (header == "group") group.clear();
                if (header == "region") regions.push_back({group});
                continue;
            }
            const auto eq = word.find('=');
            // Both an empty name and an empty value are refused here. The code below relies on it:
            // the digit test would accept an empty value, and path.front() needs a character.
            if (eq == std::string::npos || eq == 0 || eq + 1 == word.size()) {
                problems.push_back(where() + "not an opcode: " + word);
                continue;
            }
            const std::string name = word.substr(0, eq), value = word.substr(eq + 1);
            if (header.empty()) problems.push_back(where() + name + " before any header");
            bool valid = true;
            if (keyOpcodes.count(name) || numberOpcodes.count(name)) {
                // At most nine digits, so the largest value, 999999999, fits an int and the
                // std::stoi on the next step cannot overflow. A minus sign is not a digit and
                // fails too.
                valid =
                    value.find_first_not_of("0123456789") == std::string::npos && value.size() < 10;
                if (valid && keyOpcodes.count(name)) valid = std::stoi(value) <= 127;
            } else if (name == "loop_mode") {
                valid = loopModes.count(value) > 0;
            } else if (name != "sample") {
                problems.push_back(where() + "unknown opcode " + name);
                continue;
            }
            if (!valid) problems.push_back(where() + "bad value " + word);
            if (header == "region")
                regions.back().opcodes[name] = value;
            else if (header == "group")
                group[name] = value;
        }
    }
    if (regions.empty()) problems.push_back("no regions");
    std::vector<int> coveredBy(128, 0);
    // Start values beyond both ends of the keyboard: if no region has a sample, low stays above
    // high and the coverage loop at the end does not run.
    int low = 128, high = -1;
    for (std::size_t r = 0; r < regions.size(); ++r) {
        const SfzRegion& region = regions[r];
        const std::string name = "region " + std::to_string(r + 1) + ": ";
        auto sample = region.opcodes.find("sample");
        if (sample == region.opcodes.end()) {
            problems.push_back(name + "no sample");
            // Such a region claims no keys, so its range may also be reported as a gap between its
            // neighbours.
            continue;
        }
        const std::string& path = sample->second;
        if (path.front() == '/' || path.find('\\') != std::string::npos ||
            path.find("..") != std::string::npos)
            problems.push_back(name + "sample path " + path + " is not relative and plain");
        // Fresh for each region, so that one file's message is not reported again for the next.
        std::string why;
        const std::vector<std::int16_t> samples = WavSamples(sfz.parent_path() / path, &why);
        if (samples.empty()) problems.push_back(name + (why.empty() ? path + " is empty" : why));
        // The values that hold when a region leaves these opcodes out: the whole keyboard, with
        // middle C as the sample's own key.
        const int lo = region.Number("lokey", 0), hi = region.Number("hikey", 127);
        const int centre = region.Number("pitch_keycenter", 60);
        if (lo > hi) problems.push_back(name + "lokey above hikey");
        if (centre < lo || centre > hi)
            problems.push_back(name + "pitch_keycenter outside its keys");
        for (int k = lo; k <= hi && k < 128; ++k) ++coveredBy[k];
        low = std::min(low, lo);
        high = std::max(high, hi);
        const std::string mode =
            region.opcodes.count("loop_mode") ? region.opcodes.at("loop_mode") : "no_loop";
        if (mode == "loop_continuous" || mode == "loop_sustain") {
            const int start = region.Number("loop_start"), end = region.Number("loop_end");
            // loop_end names the last sample played in the loop, not the one after it: with 11025
            // samples the highest valid value is 11024. A missing loop point reads as -1 and fails
            // as well.
            if (start < 0 || end < 0 || start >= end || end >= int(samples.size()))
                problems.push_back(name + "loop outside the sample");
        }
    }
    // Keys outside low ... high are not required, so an instrument for 36 ... 84 alone passes.
    // Regions 0 ... 47 and 47 ... 60 count key 47 twice and fail.
    for (int k = low; k <= high; ++k)
        if (coveredBy[k] != 1)
            problems.push_back("key " + std::to_string(k) +
                               (coveredBy[k] == 0 ? " is in no region" : " is in several regions"));
    // Handed over even when problems were found, in file order, including regions without a
    // sample.
    if (regionsOut) *regionsOut = regions;
    return problems;
}

// The defaults stand for generators the zone does not hold: all keys, no root key of its own (-1),
// no loop, no sample (-1). sample is an index into SoundFont::samples.
struct SoundFontZone {
    int lowKey = 0, highKey = 127, rootKey = -1, sampleModes = 0, sample = -1;
};
// The four positions count samples from the start of the whole smpl chunk, not from this sample's
// start, so subtract start to compare them with a note's own loop. end is one past the last
// sample.
struct SoundFontSample {
    std::string name;
    std::uint32_t start = 0, end = 0, loopStart = 0, loopEnd = 0, rate = 0;
    int originalPitch = 0, type = 0;
};
// Rely on the other members only when problems is empty: reading stops early on some faults and
// leaves them unfilled.
struct SoundFont {
    std::vector<std::string> problems;
    int preset = -1, bank = -1;
    std::vector<SoundFontZone> zones;
    std::vector<SoundFontSample> samples;
    std::vector<std::int16_t> data;  // smpl
};

// Reads a SoundFont 2 file of one preset with one instrument, checking what players rely on.
inline SoundFont ReadSoundFont(const std::filesystem::path& path) {
    // Faults in the layout end the reading at the next checkpoint, because later steps index by
    // it; faults in single zones and samples are gathered and reading goes on.
    SoundFont sf;
    const std::string b = FileText(path);
    auto fail = [&](const std::string& what) { sf.problems.push_back(what); };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "sfbk") != 0 ||
        Le32(b, 4) != b.size() - 8) {
        fail("not a RIFF sfbk file of its stated size");
        return sf;
    }
    std::map<std::string, std::string> chunks;  // "LIST/id" -> data
    std::vector<std::string> lists;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = Le32(b, at + 4);
        if (b.compare(at, 4, "LIST") != 0 || at + 8 + size > b.size()) {
            fail("a top-level chunk that is not a LIST, or overruns the file");
            return sf;
        }
        const std::string type = b.substr(at + 8, 4);
        lists.push_back(type);
        // The list's size counts its four-byte type, so the first chunk starts at at + 12 and the
        // list ends at at + 8 + size.
        for (std::size_t in = at + 12; in < at + 8 + size;) {
            const std::uint32_t sub = Le32(b, in + 4);
            if (in + 8 + sub > at + 8 + size) {
                fail("chunk " + b.substr(in, 4) + " overruns its list");
                return sf;
            }
            // The stated size leaves out the byte that pads odd data to an even length, so the
            // step adds it: 5 bytes of data move on by 8 + 5 + 1 = 14. If an id occurs twice in a
            // list, the last one stays.
            chunks[type + "/" + b.substr(in, 4)] = b.substr(in + 8, sub);
            in += 8 + sub + (sub % 2);
        }
        at += 8 + size + (size % 2);
    }
    // An exact comparison, so a list that is missing, repeated or out of order fails.
    if (lists != std::vector<std::string>{"INFO", "sdta", "pdta"})
        fail("lists not INFO, sdta, pdta");
    for (const char* id :
         {"INFO/ifil", "INFO/isng", "INFO/INAM", "sdta/smpl", "pdta/phdr", "pdta/pbag", "pdta/pmod",
          "pdta/pgen", "pdta/inst", "pdta/ibag", "pdta/imod", "pdta/igen", "pdta/shdr"})
        if (!chunks.count(id)) fail(std::string("no ") + id);
    // From here on chunks[...] must find its entry; for a missing id it would insert an empty
    // string and the reads would have nothing under them.
    if (!sf.problems.empty()) return sf;
    if (Le16(chunks["INFO/ifil"], 0) != 2) fail("ifil is not version 2");
    struct Record {
        const char* id;
        std::size_t size;
    };
    for (Record r : {Record{"phdr", 38},
                     {"pbag", 4},
                     {"pmod", 10},
                     {"pgen", 4},
                     {"inst", 22},
                     {"ibag", 4},
                     {"imod", 10},
                     {"igen", 4},
                     {"shdr", 46}}) {
        const std::string& c = chunks[std::string("pdta/") + r.id];
        // Every table ends in a terminal record, so even an empty one holds one record; zero bytes
        // would pass the remainder test alone.
        if (c.size() % r.size || c.size() < r.size) fail(std::string(r.id) + " has a bad size");
    }
    if (!sf.problems.empty()) return sf;
    const std::string &phdr = chunks["pdta/phdr"], &pbag = chunks["pdta/pbag"],
                      &pgen = chunks["pdta/pgen"], &inst = chunks["pdta/inst"],
                      &ibag = chunks["pdta/ibag"], &igen = chunks["pdta/igen"],
                      &shdr = chunks["pdta/shdr"], &smpl = chunks["sdta/smpl"];
    auto name = [](const std::string& c, std::size_t at) {
        // The name field has 20 bytes and a name may fill them all with no zero at the end, hence
        // strnlen.
        return std::string(c.c_str() + at, strnlen(c.c_str() + at, 20));
    };
    if (phdr.size() / 38 != 2 || name(phdr, 38) != "EOP") fail("not one preset and EOP");
    sf.preset = Le16(phdr, 20);
    sf.bank = Le16(phdr, 22);
    // A record stores only its first zone's index; the next record's index, here the terminal's,
    // marks where its zones end. Instruments and their zones' generators are counted the same way
    // below.
    const int presetBags = Le16(phdr, 38 + 24) - Le16(phdr, 24);
    if (presetBags != 1 || pbag.size() / 4 != 2) fail("the preset has not one zone");
    if (pgen.size() / 4 != 2 || Le16(pgen, 0) != 41 || Le16(pgen, 4) != 0)
        fail("the preset's zone is not one instrument and the terminal");
    const std::size_t instruments = inst.size() / 22;
    if (instruments != 2 || name(inst, 22) != "EOI") fail("not one instrument and EOI");
    const int zones = Le16(inst, 22 + 20) - Le16(inst, 20);
    if (int(ibag.size() / 4) != zones + 1) fail("ibag does not end in its terminal");
    // The terminal is not a sample. The count without it is also the terminal's index, used in the
    // next check.
    const std::size_t samples = shdr.size() / 46 - 1;
    if (name(shdr, samples * 46) != "EOS") fail("shdr does not end in EOS");
    if (!sf.problems.empty()) return sf;
    for (int z = 0; z < zones; ++z) {
        SoundFontZone zone;
        const int first = Le16(ibag, 4 * z), last = Le16(ibag, 4 * z + 4);
        for (int g = first; g < last; ++g) {
            const int oper = Le16(igen, 4 * g), amount = Le16(igen, 4 * g + 2);
            if (oper == 43) {
                if (g != first) fail("keyRange is not the zone's first generator");
                // Two keys share the amount, the lower in the low byte: 0x3E3B is keys 59 ... 62.
                zone.lowKey = amount & 0xFF;
                zone.highKey = amount >> 8;
            } else if (oper == 58) {
                zone.rootKey = amount;
            } else if (oper == 54) {
                zone.sampleModes = amount;
            } else if (oper == 53) {
                if (g != last - 1) fail("sampleID is not the zone's last generator");
                zone.sample = amount;
            }
        }
        // Every zone must name a sample, so an instrument with a global zone, which has none,
        // fails here.
        if (zone.sample < 0 || zone.sample >= int(samples)) fail("a zone without a sample");
        sf.zones.push_back(zone);
    }
    if (Le16(igen, igen.size() - 4) != 0 || Le16(igen, igen.size() - 2) != 0)
        fail("igen does not end in its terminal");
    for (std::size_t at = 0; at + 1 < smpl.size(); at += 2)
        sf.data.push_back(static_cast<std::int16_t>(Le16(smpl, at)));
    for (std::size_t s = 0; s < samples; ++s) {
        const std::size_t at = 46 * s;
        // The initialisers follow the member order of SoundFontSample, so reordering its fields
        // would silently mix up the values. Bytes 41 to 43 of the record are not read.
        SoundFontSample sample{name(shdr, at),
                               Le32(shdr, at + 20),
                               Le32(shdr, at + 24),
                               Le32(shdr, at + 28),
                               Le32(shdr, at + 32),
                               Le32(shdr, at + 36),
                               std::uint8_t(shdr[at + 40]),
                               Le16(shdr, at + 44)};
        if (sample.end > sf.data.size() || sample.start >= sample.end)
            fail(sample.name + ": bad end");
        // The zeros keep a player's interpolation from running into the next sample. For an end of
        // 8000, samples 8000 to 8045 must exist and be zero; the first that is not ends the check,
        // giving one report a sample.
        for (std::uint32_t k = sample.end; k < sample.end + 46; ++k)
            if (k >= sf.data.size() || sf.data[k] != 0) {
                fail(sample.name + ": not followed by 46 zero samples");
                break;
            }
        sf.samples.push_back(sample);
    }
    // Runs after the samples are read, since zones refer to them by index. Only zones that loop
    // (bit 0 of sampleModes) are held to the rule: 8 samples before the loop, 32 or more in it, 8
    // after. With start 0 and a loop from 8 to 2705, end must be at least 2713.
    for (const SoundFontZone& zone : sf.zones) {
        if (zone.sample < 0) continue;
        const SoundFontSample& s = sf.samples[zone.sample];
        if ((zone.sampleModes & 1) &&
            (s.loopStart < s.start + 8 || s.loopEnd < s.loopStart + 32 || s.loopEnd + 8 > s.end))
            fail(s.name + ": a loop that breaks the rules of length and margin");
    }
    return sf;
}

}  // namespace corvane::testing_support

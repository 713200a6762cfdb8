// Fuzz target: any bytes as a settings file. Reading returns a value of one line, however long;
// writing one key changes only that key's line (or adds it, with its section when missing),
// reads back as written and leaves every other key's value as it was.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/profile_file.h"

namespace {

using namespace corvane;

constexpr const char* kSection = "Corvane";
constexpr const char* kWrittenKey = "SampleFileDirectory";
constexpr const char* kWrittenValue = "/fuzz/samples";
constexpr const char* kOtherKeys[] = {"InstallationDirectory", "WindowXPosition", "windowypos"};

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
}

std::string ScratchFile() {
    static std::string folder;
    if (folder.empty()) {
        char pattern[] = "/tmp/corvane-settings-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) Broken("no scratch folder");
        folder = pattern;
        std::atexit([] {
            std::remove((folder + "/CORVEDIT.INI").c_str());
            std::remove((folder + "/CORVEDIT.INI.new").c_str());
            rmdir(folder.c_str());
        });
    }
    return folder + "/CORVEDIT.INI";
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        std::size_t lf = text.find('\n', start);
        lines.push_back(text.substr(start, lf == std::string_view::npos ? lf : lf - start));
        if (lf == std::string_view::npos) return lines;
        start = lf + 1;
    }
}

std::string_view WithoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool StartsWithKey(std::string_view line, std::string_view key) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.size() < key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) !=
            std::tolower(static_cast<unsigned char>(key[i])))
            return false;
    line.remove_prefix(key.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return !line.empty() && line.front() == '=';
}

// The new file is the old one with at most one line replaced and a few lines added: the key's
// own line, its section header, and the empty remainder after a final line end.
void CheckOnlyTheKeyChanged(std::string_view before, std::string_view after) {
    const std::vector<std::string_view> a = Lines(before), b = Lines(after);
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    std::size_t removed = a.size() - prefix - suffix;
    std::size_t added = b.size() - prefix - suffix;
    // A last line without a line end gets one (CR LF in a CR LF file) before anything follows.
    if (removed == 1 && prefix == a.size() - 1 && added > 0 &&
        (b[prefix] == a[prefix] || b[prefix] == std::string(a[prefix]) + "\r")) {
        ++prefix;
        --removed;
        --added;
    }
    if (removed > 1) Broken("writing a key changed other lines");
    if (removed == 1 && !StartsWithKey(a[prefix], kWrittenKey))
        Broken("writing a key replaced another line");
    if (added > 3) Broken("writing a key added too much");
    const std::string newLine = std::string(kWrittenKey) + "=" + kWrittenValue;
    for (std::size_t n = prefix; n < prefix + added; ++n) {
        const std::string_view line = WithoutCr(b[n]);
        if (line != newLine && line != "[Corvane]" && !line.empty())
            Broken("writing a key added a foreign line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchFile();
    const std::string before(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << before;
        if (!out) Broken("cannot write the scratch file");
    }
    std::string others[std::size(kOtherKeys)];
    for (std::size_t k = 0; k < std::size(kOtherKeys); ++k) {
        others[k] = ReadProfileString(path, kSection, kOtherKeys[k]);
        if (others[k].find('\n') != std::string::npos) Broken("a value runs past its line");
    }
    if (!WriteProfileString(path, kSection, kWrittenKey, kWrittenValue))
        Broken("a key could not be written");
    std::ifstream in(path, std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(in), {}};
    CheckOnlyTheKeyChanged(before, after);
    if (ReadProfileString(path, kSection, kWrittenKey) != kWrittenValue)
        Broken("a written key reads back differently");
    for (std::size_t k = 0; k < std::size(kOtherKeys); ++k)
        if (ReadProfileString(path, kSection, kOtherKeys[k]) != others[k])
            Broken("writing one key changed another");
    return 0;
}

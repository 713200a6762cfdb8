// Every sample file that the examples and the bench patches make, pinned by its SHA-256: any
// change to the rendered bytes fails here and names the file that changed.
//
// After a change that is meant to alter the bytes, remake the list with
// CORVANE_UPDATE_CHECKSUMS=1 and say why in the commit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "sha256.h"
#include "temp_dir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::Sha256Hex;
using testing::TempDir;
using testing::WriteFileBytes;

// Runs a program in dir with standard input at its end and its output discarded.
int RunIn(const fs::path& dir, const std::vector<std::string>& arguments) {
    // The child turns into the program while the parent waits for it. The caller gets the exit
    // code, -1 if a signal ended the program, or 127 if the folder could not be entered or the
    // program not started.
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("CORVANE_SPEAKER", "off", 1);
        // These pointers borrow the strings in arguments, which live until execv replaces the
        // process. execv needs the closing null and searches no PATH, so the first argument must
        // be a path; a relative one would be resolved from dir, after the chdir.
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit ends the forked copy without running the test
        // program's exit handlers or flushing its copied buffers a second time.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The bench patches record to /dev/null; here each File dump gets a file of its own.
std::string WithDumpsToFiles(const std::string& description) {
    std::istringstream lines(description);
    std::string line, out;
    int dump = 0;
    while (std::getline(lines, line)) {
        // The carriage return comes off so that the path is at the very end of the line for the
        // comparison below; it is put back on output.
        const bool crlf = !line.empty() && line.back() == '\r';
        if (crlf) line.pop_back();
        // The shortest line that fits is "16 0 /dev/null", 14 characters, so the fixed positions
        // used below exist.
        if (line.rfind("16 ", 0) == 0 && line.size() > 13 &&
            line.compare(line.size() - 9, 9, "/dev/null") == 0) {
            // The character after "16 " picks the extension and the first five characters stay:
            // "16 0 /dev/null" becomes "16 0 dump0.wav". The counter runs on over both kinds, so
            // no two dumps of a description share a name.
            const bool wav = line[3] == '0';
            line = line.substr(0, 5) + "dump" + std::to_string(dump++) + (wav ? ".wav" : ".raw");
        }
        out += line + (crlf ? "\r\n" : "\n");
    }
    return out;
}

// Source name → (sample file name → SHA-256), for every sample file of every render.
using Checksums = std::map<std::string, std::map<std::string, std::string>>;

// A folder without sample files adds no entry for source at all; the callers' count checks rely on
// that.
void AddFilesOf(const fs::path& dir, const std::string& source, Checksums& sums) {
    for (const auto& item : fs::directory_iterator(dir)) {
        const std::string name = item.path().filename().string();
        if (name.size() > 4 && (name.compare(name.size() - 4, 4, ".wav") == 0 ||
                                name.compare(name.size() - 4, 4, ".WAV") == 0 ||
                                name.compare(name.size() - 4, 4, ".raw") == 0 ||
                                name.compare(name.size() - 4, 4, ".RAW") == 0))
            sums[source][name] = Sha256Hex(ReadFileBytes(item.path().string()));
    }
}

// Projects go through the renderer, which is told which engine to use; text descriptions are
// gathered first and then given to the engine directly. A failed run is reported and the others
// still go on.
Checksums RenderEverything() {
    Checksums sums;
    std::vector<std::pair<std::string, std::string>> descriptions;  // source, text
    for (const auto& item : fs::directory_iterator(CORVANE_BENCH_PATCHES))
        if (item.path().extension() == ".txt")
            descriptions.push_back({"bench/patches/" + item.path().filename().string(),
                                    WithDumpsToFiles(ReadFileBytes(item.path().string()))});
    for (const auto& item : fs::directory_iterator(CORVANE_EXAMPLES_DIR)) {
        const std::string name = item.path().filename().string();
        if (item.path().extension() == ".txt")
            descriptions.push_back({"examples/" + name, ReadFileBytes(item.path().string())});
        if (item.path().extension() != ".CVN") continue;
        // A new folder for each render keeps one source's files from being pinned under another.
        TempDir dir;
        const int status = RunIn(dir.path(), {CVNRENDER_PATH, "--output-dir", dir.path().string(),
                                              "--engine", CVNVSE_PATH, item.path().string()});
        EXPECT_EQ(status, 0) << name;
        AddFilesOf(dir.path(), "examples/" + name, sums);
        EXPECT_EQ(sums.count("examples/" + name), 1u) << name << " made no sample file to pin";
    }
    for (const auto& [source, text] : descriptions) {
        TempDir dir;
        // The engine is started without arguments, so the description is put in its working folder
        // under this name.
        WriteFileBytes(dir / "~cvn0001.tmp", text);
        EXPECT_EQ(RunIn(dir.path(), {CVNVSE_PATH}), 0) << source;
        AddFilesOf(dir.path(), source, sums);
        EXPECT_EQ(sums.count(source), 1u) << source << " made no sample file to pin";
    }
    return sums;
}

// The maps are sorted, so equal renders give the same text whatever order the folders were read
// in.
std::string Format(const Checksums& sums) {
    std::string text;
    for (const auto& [source, files] : sums)
        for (const auto& [file, sum] : files) text += sum + "  " + source + " " + file + "\n";
    return text;
}

// Reads back what Format writes. Fields are split at white space, so source and file names must
// contain none.
Checksums Parse(const std::string& text) {
    Checksums sums;
    std::istringstream lines(text);
    std::string sum, source, file;
    while (lines >> sum >> source >> file) sums[source][file] = sum;
    return sums;
}

TEST(PinnedRenders, EverySampleFileKeepsItsBytes) {
    const std::string pinnedPath = CORVANE_PINNED_CHECKSUMS;
    const Checksums rendered = RenderEverything();
    // Comes before the update, so that an empty result cannot replace the pinned list.
    ASSERT_FALSE(rendered.empty());
    const char* update = std::getenv("CORVANE_UPDATE_CHECKSUMS");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(pinnedPath) << Format(rendered);
        // The skip also leaves the test, so a rewritten list is not compared with itself.
        GTEST_SKIP() << "checksums rewritten: " << pinnedPath;
    }
    const Checksums pinned = Parse(ReadFileBytes(pinnedPath));
    for (const auto& [source, files] : pinned)
        for (const auto& [file, sum] : files) {
            auto found = rendered.find(source);
            // Without the continue, the at() below would throw for a missing file and end the
            // comparison early.
            if (found == rendered.end() || found->second.count(file) == 0) {
                ADD_FAILURE() << source << " no longer makes " << file;
                continue;
            }
            EXPECT_EQ(found->second.at(file), sum)
                << source << ": the bytes of " << file << " changed";
        }
    // The other direction: the loop above sees only pinned names, so a newly made file would pass
    // unnoticed.
    for (const auto& [source, files] : rendered)
        for (const auto& [file, sum] : files)
            if (pinned.count(source) == 0 || pinned.at(source).count(file) == 0)
                ADD_FAILURE() << source << " makes " << file << ", which no checksum pins (" << sum
                              << ")";
}

}  // namespace
}  // namespace corvane

// Test helper: a fresh directory that is removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>

namespace corvane::testing {

// Gives a test a folder of its own and whole-file reads and writes to use in it. The folder lives
// as long as its TempDir object, so a path built from it must not outlive that object.
// FolderContents snapshots a folder as a map, which a test can compare in one step.
class TempDir {
  public:
    TempDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("corvane-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // Errors are dropped, since an exception leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every entry of a folder by name, with its bytes ("->target" for a symbolic link).
inline std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The link test comes first because is_regular_file follows links and would record the
        // target's bytes.
        if (entry.is_symlink())
            contents[name] = "->" + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            contents[name] = ReadFileBytes(entry.path().string());
        else
            contents[name] = "(not a file)";
    }
    return contents;
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace corvane::testing

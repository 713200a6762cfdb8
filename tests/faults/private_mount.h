// Test helper: a tiny tmpfs of this test process's own, where the machine lets a test mount
// one (root, or a user namespace); it vanishes with the process even if the test dies.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace corvane::testing {

class PrivateTmpfs {
  public:
    // Mounts a tmpfs of sizeKiB on dir (created if needed); readOnly makes it refuse every write.
    PrivateTmpfs(const std::string& dir, int sizeKiB, bool readOnly = false) : dir_(dir) {
        std::filesystem::create_directories(dir);
        // A mount namespace of our own, so that nothing outside sees the mount.
        static bool isolated = unshare(CLONE_NEWNS) == 0 &&
                               mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!isolated) {
            why_ = std::string("no private mount namespace: ") + std::strerror(errno);
            return;
        }
        const std::string options = "size=" + std::to_string(sizeKiB) + "k";
        if (mount("tmpfs", dir.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) != 0) {
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~PrivateTmpfs() {
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    }
    PrivateTmpfs(const PrivateTmpfs&) = delete;
    PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Fills what is left of the file system with a file named name; true when it is full.
    bool Fill(const std::string& name) const {
        std::FILE* filler = std::fopen((dir_ + "/" + name).c_str(), "wb");
        if (filler == nullptr) return false;
        static const char block[4096] = {};
        while (std::fwrite(block, 1, sizeof block, filler) == sizeof block) {
        }
        std::fclose(filler);
        return errno == ENOSPC;
    }

  private:
    std::string dir_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace corvane::testing

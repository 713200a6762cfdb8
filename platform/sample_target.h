// Where a sample file goes: a regular file is written as a temporary file beside it and takes
// its place only when asked to, so that a run that ends with nothing to give leaves the earlier
// file exactly as it was; a device or a pipe is written directly.
#pragma once

#include <limits.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "stop_signals.h"

namespace corvane::platform {

// What a file is, whatever path names it.
struct FileIdentity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
};
// The identity of an open file.
FileIdentity IdentityOf(int fd);
// Whether an open file is a folder.
bool IsFolder(int fd);

class SampleTarget {
  public:
    SampleTarget() = default;
    SampleTarget(const SampleTarget&) = delete;
    SampleTarget& operator=(const SampleTarget&) = delete;
    ~SampleTarget() { Discard(); }

    // Finds what path names (following symbolic links to the file they end at) and prepares to
    // write it: a temporary file in the folder of a regular or missing file, the device or pipe
    // itself otherwise, opened without waiting for a pipe's reader. Nothing at path changes.
    // False when it cannot be written; Reason() then tells why, where the plain refusal does
    // not say enough.
    bool Claim(const char* path);
    // Makes a claimed pipe wait for room as any pipe does.
    bool Ready();
    bool IsClaimed() const { return fd_ >= 0; }
    // Whether the render would take the place of a file that was there when claimed.
    bool ReplacesAFile() const { return fd_ >= 0 && !direct_ && existed_; }
    // Same file: the same regular file, pipe or missing name through any spelling or link.
    // Devices such as /dev/null may be named by any number of files.
    bool IsSameAs(const SampleTarget& other) const;
    bool Is(const FileIdentity& identity) const;

    WriteResult Write(const void* bytes, std::size_t count, std::size_t* written);
    // Overwrites bytes at a position; false where the file cannot be positioned.
    bool WriteAt(std::int64_t position, const void* bytes, std::size_t count);

    // The temporary takes the target's place (keeping the earlier file's mode and owner where
    // the system allows), and the file is closed. False when that fails; the earlier file is
    // then as it was.
    bool Install();
    // Closes, removing the temporary: the target stays as it was.
    void Discard();

    // A text saying why the last Claim failed, or empty when the plain refusal says it all.
    const char* Reason() const { return reason_; }

  private:
    bool MakeTemporary(bool existed, uid_t owner, gid_t group, mode_t mode);
    bool LinkUnderTemporaryName();

    int fd_ = -1;
    bool direct_ = false;            // a device or a pipe, written in place
    bool sharable_ = false;          // a device, which any number of files may name
    bool unnamed_ = false;           // the temporary has no name in the folder yet
    bool existed_ = false;           // the target was there when claimed
    char target_[PATH_MAX] = {};     // the file the render is for, links followed
    char temporary_[PATH_MAX] = {};  // the temporary's name while it has one
    // For a missing file, the folder's identity and the name stand for the file's.
    FileIdentity identity_;
    char name_[NAME_MAX + 1] = {};
    char reason_[PATH_MAX + 160] = {};
};

// Removes what runs that ended without cleaning up left in folder: temporary files whose
// writer is gone (each is locked while its writer lives).
void SweepStaleTemporaries(const char* folder);

// The names temporary files are given while they have a name.
inline constexpr const char* TemporaryPrefix = ".cvnvse-";
inline constexpr const char* TemporarySuffix = ".part";

}  // namespace corvane::platform

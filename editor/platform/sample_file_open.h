// Opening a sample file to read it back, without ever waiting on what the path names.
#pragma once

#include <memory>
#include <string>

#include "editor/model/sample_file_reader.h"

namespace corvane {

// The regular file at path (a symbolic link is followed to its file, as the engine writes
// through one), open for reading. Anything else is refused before a byte of it is read, and
// its opening never waits: a device (a link to /dev/zero never ends) or a named pipe (whose
// opening waits for a writer) has no picture. Nothing, with why set, when path cannot be
// read back.
std::unique_ptr<SampleByteSource> OpenSampleFileToRead(const std::string& path, std::string* why);

}  // namespace corvane

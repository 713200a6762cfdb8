// What the dialog tests share: the platform double, a settings file of their own, and finding
// a dialog's controls by name.
#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scripted_platform.h"

namespace corvane::testing {

// A fresh settings folder (XDG_CONFIG_HOME) with SampleFileDirectory set to a folder of its own.
class TempSettings {
  public:
    TempSettings();
    std::string SampleDirectory() const;
    // Creates an empty file in the sample directory.
    void MakeSampleFile(const std::string& name) const;

  private:
    QTemporaryDir config_;
    QTemporaryDir samples_;
};

// The child of the given type and object name; fails the test (returns nullptr) when missing.
template <typename T>
T* Child(QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (!child) QTest::qFail(qPrintable(QStringLiteral("no control ") + name), __FILE__, __LINE__);
    return child;
}

// Sample files a window must neither read whole nor wait on, made in folder: HUGE.WAV, a WAV
// file of 1,764,000,044 bytes (20000 s) that takes no room on the disk; ZERO.WAV, a link to
// /dev/zero, which never ends; and PIPE.WAV, a named pipe with a reader (this process) while
// the object lives.
struct EndlessSampleFiles {
    explicit EndlessSampleFiles(const std::string& folder);
    ~EndlessSampleFiles();
    EndlessSampleFiles(const EndlessSampleFiles&) = delete;
    EndlessSampleFiles& operator=(const EndlessSampleFiles&) = delete;
    bool Made() const { return pipeReader >= 0; }

    std::string Huge, Zero, Pipe;
    int pipeReader = -1;
};

// How far the process's resident memory has risen above what it was when the object was
// made, at its highest since then.
class MemoryRise {
  public:
    MemoryRise();
    std::int64_t Bytes() const;

  private:
    std::int64_t baseline_ = 0;
};

// Shows a dialog and waits until it is the active window, so that focus moves as for a user.
bool ShowActive(QWidget& dialog);

}  // namespace corvane::testing

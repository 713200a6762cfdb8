// What the dialog tests share: the platform double, a settings file of their own, and finding
// a dialog's controls by name.
#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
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

// Shows a dialog and waits until it is the active window, so that focus moves as for a user.
bool ShowActive(QWidget& dialog);

}  // namespace corvane::testing

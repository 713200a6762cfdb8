// The Generate dialog (the render length) and the generation itself: the description written
// in the installation directory and the engine started there.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

#include "editor_state.h"

class QComboBox;

namespace corvane {

class TextBox;

inline constexpr const char* kGenerationErrorMessage = "Error during sample generation";
// The engine's launcher, started by this name from the installation directory.
inline constexpr const char* kEngineLauncherName = "cvnvse.pif";
// The argument the launcher is given; the file itself is written under kDescriptionFileName.
inline constexpr const char* kDescriptionArgument = "~CVN0001.TMP";

// Writes the description of the patch for sampleCount samples into the current directory and
// starts the engine's launcher there. Every failure is reported to the user; returns true when
// the engine was started.
bool Generate(QWidget* parent, EditorState& state, std::int32_t sampleCount);

// While open, the current directory is the installation directory; it is restored however the
// dialog closes.
class frmGenerate : public QDialog {
    Q_OBJECT

  public:
    frmGenerate(EditorState& state, QWidget* parent = nullptr);
    ~frmGenerate() override;

    // The count of the last accepted length.
    std::optional<std::int32_t> SampleCount() const { return sampleCount_; }

    void done(int result) override;

  private:
    void OkCommand();
    void RestoreDirectory();

    EditorState& state_;
    TextBox* txtSampleLength_;
    QComboBox* cboLengthUnits_;
    QString savedDirectory_;
    bool directoryChanged_ = false;
    bool inInstallDirectory_ = false;
    std::optional<std::int32_t> sampleCount_;
};

}  // namespace corvane

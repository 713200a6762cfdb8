// The Generate dialog (the render length), the generation itself (the description written in
// the current directory and the engine started there), and the command that ties them together
// in the installation directory.
#pragma once

#include <QDialog>
#include <QString>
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

// Asks for the render length; changes nothing.
class frmGenerate : public QDialog {
    Q_OBJECT

  public:
    frmGenerate(const EditorState& state, QWidget* parent = nullptr);

    // The count of the last accepted length.
    std::optional<std::int32_t> SampleCount() const { return sampleCount_; }

  private:
    void OkCommand();

    TextBox* txtSampleLength_;
    QComboBox* cboLengthUnits_;
    std::optional<std::int32_t> sampleCount_;
};

// The Generate command: from construction to Finish the installation directory is the current
// one, so that the description and the engine's files land there; an accepted length is
// generated when the dialog has closed.
class GenerateCommand {
  public:
    GenerateCommand(EditorState& state, QWidget* parent = nullptr);
    ~GenerateCommand();
    GenerateCommand(const GenerateCommand&) = delete;
    GenerateCommand& operator=(const GenerateCommand&) = delete;

    frmGenerate& Dialog() { return dialog_; }
    // After the dialog has closed: generates an accepted length, then restores the directory.
    void Finish();

  private:
    void RestoreDirectory();

    EditorState& state_;
    QWidget* parent_;
    QString savedDirectory_;
    bool directoryChanged_ = false;
    bool inInstallDirectory_ = false;
    frmGenerate dialog_;
};

}  // namespace corvane

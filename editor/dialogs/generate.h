// The Generate dialog (the render length), the generation itself (the description written in
// a private folder and the engine run there), and the command that ties them together.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "editor/model/editor_state.h"
#include "editor/model/settings.h"
#include "editor/platform/engine_start.h"

class QComboBox;

namespace corvane {

class PlatformServices;
class TextBox;

inline constexpr const char* kGenerationErrorMessage = "Error during sample generation";
// The engine, run by the render window from the installation directory.
inline constexpr const char* kEngineName = "cvnvse";
// The engine's launcher, which runs it in a terminal window of its own.
inline constexpr const char* kEngineLauncherName = "cvnvse.pif";

// Whether the EngineWindow setting asks for the terminal.
bool EngineInTerminal();

// Writes the description of the patch for sampleCount samples into a private folder of its own
// and runs the engine there: in the render window, or through its launcher in a terminal
// (EngineWindow=terminal). The folder goes when the run ends. Every failure is reported to the
// user; returns true when the engine was started.
bool Generate(PlatformServices& services, QWidget* parent, EditorState& state,
              std::int32_t sampleCount);

// Asks for the render length; changes nothing.
class frmGenerate : public QDialog {
    Q_OBJECT

  public:
    frmGenerate(PlatformServices& services, const EditorState& state, QWidget* parent = nullptr);

    // The count of the last accepted length.
    std::optional<std::int32_t> SampleCount() const { return sampleCount_; }

  private:
    void OkCommand();

    PlatformServices& services_;
    TextBox* txtSampleLength_;
    QComboBox* cboLengthUnits_;
    std::optional<std::int32_t> sampleCount_;
};

// The Generate command: an accepted length is generated when the dialog has closed.
class GenerateCommand {
  public:
    GenerateCommand(PlatformServices& services, EditorState& state, QWidget* parent = nullptr);
    GenerateCommand(const GenerateCommand&) = delete;
    GenerateCommand& operator=(const GenerateCommand&) = delete;

    frmGenerate& Dialog() { return dialog_; }
    // After the dialog has closed: generates an accepted length.
    void Finish();

  private:
    PlatformServices& services_;
    EditorState& state_;
    QWidget* parent_;
    frmGenerate dialog_;
};

}  // namespace corvane

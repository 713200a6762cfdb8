// The render window: the engine run as a child process in its private folder, its console as
// it arrives, its progress, Cancel, and what the run left: the sample files, or why none.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/model/console_screen.h"
#include "editor/model/render_folder.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace corvane {

class PlatformServices;

class frmRender : public QDialog {
    Q_OBJECT

  public:
    // engine is the program to run, folder holds the description it reads; samplePaths are the
    // File dumps' files in the engine's order, total the samples it renders.
    frmRender(PlatformServices& services, std::string engine, std::unique_ptr<RenderFolder> folder,
              std::vector<std::string> samplePaths, std::int32_t total, QWidget* parent = nullptr);
    ~frmRender() override;

    // Starts the engine; the window shows how the run goes and ends.
    void Start();
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    // Asks the engine to stop (SIGINT): it writes out what it has rendered, with true headers.
    void Cancel();

  signals:
    void Ended();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void ReadConsole();
    void ShowProgress();
    void EngineEnded(int exitCode, QProcess::ExitStatus exitStatus);
    void EngineNotStarted();
    void ListSampleFiles();
    // outcome: "finished", "interrupted" or "failed".
    void Conclude(const QString& result, const char* outcome);
    // Adds a line to what the window says about the run.
    void SayBelow(const QString& text);
    // A button beside Close to choose another sample folder.
    void OfferFolderChange();

    // Keeps the window's size while it lives, as the run's outcome adds rows to it.
    class KeptSize {
      public:
        explicit KeptSize(frmRender& window);
        ~KeptSize();

      private:
        frmRender& window_;
        QSize size_;
    };

    PlatformServices& services_;
    std::string engine_;
    std::unique_ptr<RenderFolder> folder_;
    std::vector<std::string> samplePaths_;
    std::int32_t total_;
    std::optional<std::int64_t> heldCount_;  // what the first sample file holds, once ended
    QDateTime startedAt_;
    QProcess process_;
    ConsoleScreen screen_;
    QElapsedTimer clock_;
    QTimer ticker_;
    bool cancelled_ = false;
    bool closeWhenEnded_ = false;
    bool ended_ = false;

    QPlainTextEdit* txtConsole_;
    QProgressBar* pgbProgress_;
    QLabel* lblProgress_;
    QLabel* lblResult_;
    QGridLayout* files_;
    QPushButton* cmdCancelButton_;
    QPushButton* cmdCloseButton_;
    QHBoxLayout* buttons_;
};

}  // namespace corvane

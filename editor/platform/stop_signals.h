// SIGTERM and SIGHUP, as a desktop session or a supervisor sends them: caught and handed to the
// main thread's event loop through a pipe, where the editor clears up before it quits.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace corvane {

class StopSignals : public QObject {
    Q_OBJECT

  public:
    // Catches SIGTERM and SIGHUP from now on; one that was ignored when the editor started
    // (as under nohup) stays ignored. One at a time in a process.
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  signals:
    // On the main thread, once for the first signal caught.
    void Received(int signal);

  private:
    QSocketNotifier* notifier_ = nullptr;
    bool received_ = false;
};

}  // namespace corvane

// A written sample file read back for a window's picture of it: its format at once, its
// samples as a bounded summary, read on a thread of its own when the file is long, so that
// the window never waits for a file, however long, and never for a pipe or a device.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "editor/model/sample_file_reader.h"

namespace corvane {

class SampleFileReadBack : public QObject {
    Q_OBJECT

  public:
    // Opens path and reads its header. Only a regular file is read back.
    SampleFileReadBack(const std::string& path, QObject* parent);
    // A read still going is told to stop; its result is dropped.
    ~SampleFileReadBack() override;

    // What the file is; nothing when it is not read back, and Problem() says why.
    const std::optional<SampleFileFormat>& Format() const { return format_; }
    const QString& Problem() const { return problem_; }
    // Whether its samples are read in the background (Summarised comes later).
    bool Long() const;

    // Reads the samples: a short file at once (Summarised is emitted before this returns),
    // a long one in the background. Summarised carries nullptr when the read failed.
    void ReadSamples();

  signals:
    void Summarised(std::shared_ptr<const SampleFileSummary> summary);

  private:
    std::shared_ptr<SampleByteSource> source_;
    std::optional<SampleFileFormat> format_;
    QString problem_;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    QFutureWatcher<std::shared_ptr<const SampleFileSummary>> watcher_;
};

}  // namespace corvane

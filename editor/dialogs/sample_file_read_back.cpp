// A written sample file read back for a window's picture of it.
#include "editor/dialogs/sample_file_read_back.h"

#include <QtConcurrent/QtConcurrentRun>

#include "editor/platform/sample_file_open.h"

namespace corvane {
namespace {

// Opens a sample file once, reads its format during construction, and later turns the same open
// source into a summary. ReadSamples gives the source away, so it serves one call; a later call
// finds none and emits nullptr. Short and long files both go through Summarise and end in the
// Summarised signal, the long ones by way of the watcher.
std::shared_ptr<const SampleFileSummary> Summarise(SampleByteSource& source,
                                                   const std::atomic<bool>* cancel) {
    std::optional<SampleFileSummary> summary = SummariseSampleFile(source, cancel);
    return summary ? std::make_shared<const SampleFileSummary>(std::move(*summary)) : nullptr;
}

}  // namespace

SampleFileReadBack::SampleFileReadBack(const std::string& path, QObject* parent) : QObject(parent) {
    std::string why;
    source_ = OpenSampleFileToRead(path, &why);
    if (source_) format_ = ReadSampleFileFormat(*source_);
    // Covers a failed open and an unreadable header alike; with no reason from the open, the
    // general text stands in.
    if (!format_) {
        source_.reset();
        problem_ = QString::fromStdString(why.empty() ? "cannot be read" : why);
    }
    connect(&watcher_, &QFutureWatcher<std::shared_ptr<const SampleFileSummary>>::finished, this,
            [this] { emit Summarised(watcher_.result()); });
}

SampleFileReadBack::~SampleFileReadBack() {
    // Raises the flag without waiting for the task.
    cancel_->store(true);
}

bool SampleFileReadBack::Long() const {
    return format_ && format_->SampleCount > kWholeSampleLimit;
}

void SampleFileReadBack::ReadSamples() {
    if (!source_) {
        emit Summarised(nullptr);
        return;
    }
    std::shared_ptr<SampleByteSource> source = std::move(source_);
    if (!Long()) {
        emit Summarised(Summarise(*source, nullptr));
        return;
    }
    // The task keeps what it reads from and its stop flag alive past this object.
    watcher_.setFuture(
        QtConcurrent::run([source, cancel = cancel_] { return Summarise(*source, cancel.get()); }));
}

}  // namespace corvane

// Where previews are heard: a small interface over the sound device (44100 Hz, mono, 16-bit),
// so that tests can put a recording sink in its place.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAudioSink;
class QBuffer;
class QTimer;

namespace corvane {

using SampleBuffer = std::shared_ptr<const std::vector<std::int16_t>>;

class AudioOut {
  public:
    virtual ~AudioOut() = default;
    // Empty when there is a device to play on, else why there is none.
    virtual QString Problem() const = 0;
    // Plays samples from the first, in place of whatever was playing; false when it cannot.
    virtual bool Play(SampleBuffer samples) = 0;
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
    // How many of the samples have been heard so far, for the playhead.
    virtual std::int64_t PlayedSamples() const = 0;
    // Called (on the thread of the window) when the samples have all been played.
    std::function<void()> OnFinished;
};

// The system's default sound output through Qt Multimedia.
class QtAudioOut : public QObject, public AudioOut {
    Q_OBJECT

  public:
    explicit QtAudioOut(QObject* parent = nullptr);
    ~QtAudioOut() override;

    QString Problem() const override;
    bool Play(SampleBuffer samples) override;
    void Stop() override;
    bool Playing() const override;
    std::int64_t PlayedSamples() const override;

  private:
    void Release();
    // The buffer is all handed over: finishes once the device has played it out.
    void AwaitPlayedOut();
    void CheckPlayedOut();

    QAudioSink* sink_ = nullptr;
    QBuffer* buffer_ = nullptr;
    SampleBuffer samples_;  // what buffer_ reads, kept alive while it plays
    QString problem_;
    QTimer* drain_ = nullptr;
    std::int64_t lastPlayed_ = -1;
    int stalledChecks_ = 0;
};

// Takes whatever it is given and keeps it, for tests and benchmarks.
class RecordingAudioOut : public AudioOut {
  public:
    QString Problem() const override { return problem; }
    bool Play(SampleBuffer samples) override;
    void Stop() override;
    bool Playing() const override { return playing; }
    std::int64_t PlayedSamples() const override { return played.empty() ? 0 : position; }
    // Plays to the end at once.
    void Finish();

    QString problem;
    bool playing = false;
    // Where the playhead is: set by the test, back to 0 with each Play.
    std::int64_t position = 0;
    // Every buffer handed over, in order, and how many times playing was stopped.
    std::vector<SampleBuffer> played;
    int stops = 0;
    std::function<void()> onPlay;
};

}  // namespace corvane

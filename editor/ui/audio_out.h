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

  private:
    void Release();

    QAudioSink* sink_ = nullptr;
    QBuffer* buffer_ = nullptr;
    SampleBuffer samples_;  // what buffer_ reads, kept alive while it plays
    QString problem_;
};

// Takes whatever it is given and keeps it, for tests and benchmarks.
class RecordingAudioOut : public AudioOut {
  public:
    QString Problem() const override { return problem; }
    bool Play(SampleBuffer samples) override;
    void Stop() override;
    bool Playing() const override { return playing; }
    // Plays to the end at once.
    void Finish();

    QString problem;
    bool playing = false;
    // Every buffer handed over, in order, and how many times playing was stopped.
    std::vector<SampleBuffer> played;
    int stops = 0;
    std::function<void()> onPlay;
};

}  // namespace corvane

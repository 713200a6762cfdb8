// Where previews are heard: the default sound output through Qt Multimedia, or a recorder.
#include "editor/preview_ui/audio_out.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>

#include "editor/model/length.h"
#include "editor/model/preferences.h"
#include "editor/model/settings.h"

namespace corvane {
namespace {

// How often a sink whose samples are all handed over is asked how far it has played, and how
// long it may report no progress before its end is taken as reached.
constexpr int kDrainCheckMs = 10;
constexpr int kStalledChecks = 100;

QAudioFormat SampleFormat() {
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// The output the AudioDevice setting names, else the system's default.
QAudioDevice ChosenOutput() {
    const QString wanted = QString::fromStdString(GetIni(kAudioDeviceKey)).trimmed();
    if (!wanted.isEmpty())
        for (const QAudioDevice& device : QMediaDevices::audioOutputs())
            if (device.description() == wanted) return device;
    return QMediaDevices::defaultAudioOutput();
}

}  // namespace

QtAudioOut::QtAudioOut(QObject* parent) : QObject(parent) {
    drain_ = new QTimer(this);
    drain_->setInterval(kDrainCheckMs);
    connect(drain_, &QTimer::timeout, this, &QtAudioOut::CheckPlayedOut);
    const QAudioDevice device = ChosenOutput();
    if (device.isNull())
        problem_ = QStringLiteral("No audio device: the preview is only drawn.");
    else if (!device.isFormatSupported(SampleFormat()))
        problem_ = QStringLiteral("The audio device cannot play 44100 Hz 16-bit mono.");
}

QtAudioOut::~QtAudioOut() {
    Release();
}

QString QtAudioOut::Problem() const {
    return problem_;
}

bool QtAudioOut::Play(SampleBuffer samples) {
    Release();
    if (!problem_.isEmpty() || !samples || samples->empty()) return false;
    samples_ = std::move(samples);
    buffer_ = new QBuffer(this);
    // The buffer reads the samples where they are: a minute is 5 MB, not worth a copy.
    buffer_->setData(QByteArray::fromRawData(reinterpret_cast<const char*>(samples_->data()),
                                             qsizetype(samples_->size() * sizeof(std::int16_t))));
    buffer_->open(QIODevice::ReadOnly);
    // The samples outlive the buffer, which is deleted later than it is released.
    connect(buffer_, &QObject::destroyed, [keep = samples_] {});
    sink_ = new QAudioSink(ChosenOutput(), SampleFormat(), this);
    connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::IdleState && buffer_ && buffer_->atEnd()) AwaitPlayedOut();
    });
    sink_->start(buffer_);
    if (sink_->error() != QAudio::NoError) {
        Release();
        return false;
    }
    return true;
}

void QtAudioOut::Stop() {
    Release();
}

bool QtAudioOut::Playing() const {
    return sink_ != nullptr;
}

std::int64_t QtAudioOut::PlayedSamples() const {
    if (!sink_ || !samples_) return 0;
    const std::int64_t played = MicrosecondsToSamples(sink_->processedUSecs());
    return std::clamp<std::int64_t>(played, 0, std::int64_t(samples_->size()));
}

void QtAudioOut::AwaitPlayedOut() {
    // The sink has read the last bytes, but the sound server still holds up to a buffer's
    // worth of them: stopping now would cut off the end of the sound.
    if (drain_->isActive()) return;
    lastPlayed_ = -1;
    stalledChecks_ = 0;
    drain_->start();
    CheckPlayedOut();
}

void QtAudioOut::CheckPlayedOut() {
    if (!sink_ || !samples_) {
        drain_->stop();
        return;
    }
    const std::int64_t played = PlayedSamples();
    if (played == lastPlayed_)
        ++stalledChecks_;
    else
        stalledChecks_ = 0;
    lastPlayed_ = played;
    // A device that stops counting is not waited for without end.
    if (played < std::int64_t(samples_->size()) && stalledChecks_ < kStalledChecks) return;
    Release();
    if (OnFinished) OnFinished();
}

void QtAudioOut::Release() {
    drain_->stop();
    if (sink_) {
        sink_->disconnect(this);
        sink_->stop();
        sink_->deleteLater();
        sink_ = nullptr;
    }
    if (buffer_) {
        buffer_->close();
        buffer_->deleteLater();
        buffer_ = nullptr;
    }
    samples_.reset();
}

bool RecordingAudioOut::Play(SampleBuffer samples) {
    if (!problem.isEmpty()) return false;
    played.push_back(std::move(samples));
    playing = true;
    position = 0;
    if (onPlay) onPlay();
    return true;
}

void RecordingAudioOut::Stop() {
    if (playing) ++stops;
    playing = false;
}

void RecordingAudioOut::Finish() {
    playing = false;
    if (OnFinished) OnFinished();
}

}  // namespace corvane

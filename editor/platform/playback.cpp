// Playing a sample file while a message box is up, through a standard player process.
#include "playback.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <optional>

#include "platform_services.h"

namespace corvane {
namespace {

bool IsWaveFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return true;  // let the player say nothing about it
    const QByteArray header = file.read(12);
    return header.size() == 12 && header.startsWith("RIFF") && header.mid(8, 4) == "WAVE";
}

struct PlayerCommand {
    QString Program;
    QStringList Arguments;
};

// The raw files the engine writes: 16-bit little-endian mono at 44100 Hz.
std::optional<PlayerCommand> FindPlayer(const QString& path) {
    const QString chosen = qEnvironmentVariable("CORVANE_PLAYER");
    if (!chosen.isEmpty()) return PlayerCommand{chosen, {path}};
    const bool wave = IsWaveFile(path);
    // pw-play reads only files with a header.
    if (wave) {
        const QString program = QStandardPaths::findExecutable("pw-play");
        if (!program.isEmpty()) return PlayerCommand{program, {path}};
    }
    QString program = QStandardPaths::findExecutable("paplay");
    if (!program.isEmpty()) {
        if (wave) return PlayerCommand{program, {path}};
        return PlayerCommand{program,
                             {"--raw", "--format=s16le", "--rate=44100", "--channels=1", path}};
    }
    program = QStandardPaths::findExecutable("aplay");
    if (!program.isEmpty()) {
        if (wave) return PlayerCommand{program, {"-q", path}};
        return PlayerCommand{program,
                             {"-q", "-t", "raw", "-f", "S16_LE", "-r", "44100", "-c", "1", path}};
    }
    return std::nullopt;
}

}  // namespace

SamplePlayer::SamplePlayer(const std::string& path) {
    const QString file = QString::fromStdString(path);
    std::optional<PlayerCommand> command = FindPlayer(file);
    if (!command) {
        std::fprintf(stderr, "Corvane: no sample player found (pw-play, paplay or aplay)\n");
        return;
    }
    process_ = std::make_unique<QProcess>();
    // A player without a sound device complains at length; the user's terminal is spared.
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start(command->Program, command->Arguments);
    started_ = process_->waitForStarted(5000);
    if (!started_)
        std::fprintf(stderr, "Corvane: the sample player %s could not be started\n",
                     qPrintable(command->Program));
}

SamplePlayer::~SamplePlayer() {
    Stop();
}

void SamplePlayer::Stop() {
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    process_->terminate();
    if (!process_->waitForFinished(2000)) {
        process_->kill();
        process_->waitForFinished(2000);
    }
}

std::string PlayingMessage(const std::string& shownName) {
    return "Playing sample file " + shownName + "\nClick OK to resume editing";
}

void PlaySampleFile(QWidget* parent, const std::string& path, const std::string& shownName) {
    SamplePlayer player(path);
    ThePlatform().ShowInformation(parent, QString::fromStdString(PlayingMessage(shownName)));
    player.Stop();
}

}  // namespace corvane

// Playing a sample file while a message box is up, through a standard player process.
#include "editor/platform/playback.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <optional>

#include "editor/model/length.h"
#include "editor/model/preferences.h"
#include "editor/platform/platform_services.h"

namespace corvane {
namespace {

// Plays a sample file in an external process and ties its life to a message box. The file's header
// and the programs installed decide the command line; the SamplePlayer constructor runs it and
// waits briefly to tell a failure from real playback. PlaySampleFile then shows either the error
// or the playing message, and stops the process when that message returns. Callers must check
// Started() before using Process(), which is null after a failure.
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

// The raw files the engine writes: 16-bit little-endian mono at kSampleRate.
std::optional<PlayerCommand> FindPlayer(const QString& path) {
    // CORVANE_PLAYER, else the SamplePlayer setting.
    const QString chosen = QString::fromStdString(ChosenSamplePlayer());
    // An explicit choice wins over the search and gets only the path, even for a raw file. Whether
    // it can run shows only when it is started.
    if (!chosen.isEmpty()) return PlayerCommand{chosen, {path}};
    const bool wave = IsWaveFile(path);
    // pw-play reads only files with a header.
    if (wave) {
        const QString program = QStandardPaths::findExecutable("pw-play");
        if (!program.isEmpty()) return PlayerCommand{program, {path}};
    }
    const QString rate = QString::number(kSampleRate);
    QString program = QStandardPaths::findExecutable("paplay");
    if (!program.isEmpty()) {
        if (wave) return PlayerCommand{program, {path}};
        // A raw file carries no format of its own, so the sample format, rate and channel count
        // must be spelled out on the command line.
        return PlayerCommand{program,
                             {"--raw", "--format=s16le", "--rate=" + rate, "--channels=1", path}};
    }
    program = QStandardPaths::findExecutable("aplay");
    if (!program.isEmpty()) {
        if (wave) return PlayerCommand{program, {"-q", path}};
        return PlayerCommand{program,
                             {"-q", "-t", "raw", "-f", "S16_LE", "-r", rate, "-c", "1", path}};
    }
    return std::nullopt;
}

}  // namespace

// Leaves one of two states: started_ true, or started_ still false with failure_ giving the
// reason.
SamplePlayer::SamplePlayer(const std::string& path) {
    const QString file = QString::fromStdString(path);
    std::optional<PlayerCommand> command = FindPlayer(file);
    if (!command) {
        failure_ =
            "no sample player found (looked for pw-play, paplay and aplay on the search "
            "path; CORVANE_PLAYER names another)";
        return;
    }
    process_ = std::make_unique<QProcess>();
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardOutputFile(QProcess::nullDevice());
    // Kept, so that a player that fails can say why in its own words.
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->start(command->Program, command->Arguments);
    const QString program = QFileInfo(command->Program).fileName();
    // Blocks for up to five seconds; a missing or non-executable program ends up here.
    if (!process_->waitForStarted(5000)) {
        failure_ = "the sample player " + program.toStdString() +
                   " could not be started: " + process_->errorString().toStdString();
        return;
    }
    // False is the good case here: the player is still running after kPlayerStartWaitMs, 400 ms,
    // and so counts as playing.
    if (!process_->waitForFinished(kPlayerStartWaitMs)) {
        started_ = true;
        return;
    }
    // Ended at once: a failure, unless it played the whole (very short) file.
    if (process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0) {
        started_ = true;
        return;
    }
    QString reason;
    const QStringList lines =
        QString::fromLocal8Bit(process_->readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    // The last non-empty line of the player's error output is taken as the reason; if it holds
    // only spaces, the fallback below applies.
    if (!lines.isEmpty()) reason = lines.last().trimmed();
    // A silent aplay that exits with code 1 gives "aplay: it ended with status 1".
    if (reason.isEmpty())
        reason = process_->exitStatus() == QProcess::CrashExit
                     ? QStringLiteral("it stopped unexpectedly")
                     : QStringLiteral("it ended with status %1").arg(process_->exitCode());
    failure_ = program.toStdString() + ": " + reason.toStdString();
}

SamplePlayer::~SamplePlayer() {
    Stop();
}

// May be called repeatedly, or after a failed start: with no running process it does nothing. The
// destructor relies on this, as PlaySampleFile has usually stopped the player already.
void SamplePlayer::Stop() {
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    process_->terminate();
    // A polite request comes first, then a forced kill after two seconds. The caller can be
    // blocked for about four seconds at worst.
    if (!process_->waitForFinished(2000)) {
        process_->kill();
        process_->waitForFinished(2000);
    }
}

std::string PlayingMessage(const std::string& shownName) {
    return "Playing sample file " + shownName + "\nClick OK to resume editing";
}

void PlaySampleFile(PlatformServices& services, QWidget* parent, const std::string& path,
                    const std::string& shownName) {
    // Lives on the stack, so the process outlasts the message that holds a reference to it and is
    // stopped even if showing that message throws.
    SamplePlayer player(path);
    if (!player.Started()) {
        services.ShowError(parent, QString::fromStdString("Cannot play sample file " + shownName +
                                                          ": " + player.Failure()));
        return;
    }
    services.ShowPlaying(parent, QString::fromStdString(PlayingMessage(shownName)),
                         *player.Process());
    // Reached when the user dismisses the message or the player ends by itself; in the second case
    // there is nothing left to stop.
    player.Stop();
}

}  // namespace corvane

// Playback: the player runs while the message is up and is stopped when it is dismissed; the
// message closes when playback ends; a failing or missing player is reported with its reason.
#include "editor/platform/playback.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <csignal>

#include "editor/platform/platform_services.h"
#include "testing.h"

using namespace corvane;
using namespace corvane::testing;

// The first two tests use a scripted message that returns by itself and swap the player through
// CORVANE_PLAYER; the last one opens the real message box.
class PlaybackTest : public QObject {
    Q_OBJECT

  private slots:
    void StopsWhenTheMessageIsDismissed();
    void FailingOrMissingPlayer();
    void MessageClosesWhenPlaybackEnds();
};

void PlaybackTest::StopsWhenTheMessageIsDismissed() {
    QTemporaryDir dir;
    const QString note = dir.filePath("player.txt");
    const QString player = dir.filePath("player");
    QFile script(player);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script notes its process id and arguments, then renames the finished note into place so
    // that it cannot be read half written. With exec, sleep keeps the noted id, so the id tells
    // whether the player still runs.
    script.write(QString("#!/bin/sh\necho $$ \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\nexec sleep 60\n")
                     .arg(note)
                     .toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    qputenv("CORVANE_PLAYER", player.toLocal8Bit());

    ScriptedPlatform messages;
    QStringList seen;
    // Called while the message is up. It waits for the note, because returning dismisses the
    // message and stops the player, perhaps before the script has written anything.
    messages.onInformation = [&] {
        QTRY_VERIFY(QFile::exists(note));
        QFile file(note);
        file.open(QIODevice::ReadOnly);
        seen = QString::fromUtf8(file.readAll()).trimmed().split(' ');
    };
    PlaySampleFile(messages, nullptr, "/samples/TAKE 1.WAV", "TAKE 1.WAV");
    qunsetenv("CORVANE_PLAYER");
    QCOMPARE(messages.notices,
             QStringList{"Playing sample file TAKE 1.WAV\nClick OK to resume editing"});
    // The id and a path with one space in it split into three parts, which are joined again below.
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.mid(1).join(' '), QString("/samples/TAKE 1.WAV"));
    // Stopped, and gone.
    const pid_t pid = seen[0].toInt();
    // Text that is not a number becomes 0, and kill with 0 would address the test's own process
    // group.
    QVERIFY(pid > 0);
    // Signal 0 sends nothing and just asks whether the process exists. A dead child not yet waited
    // for would still count, so ESRCH shows that it was also reaped.
    QVERIFY(::kill(pid, 0) != 0 && errno == ESRCH);
}

void PlaybackTest::FailingOrMissingPlayer() {
    ScriptedPlatform messages;
    QTemporaryDir dir;
    const QString player = dir.filePath("player");
    QFile script(player);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // As a player without a sound device does: a complaint, then a failing status.
    script.write("#!/bin/sh\necho 'connecting...' >&2\necho 'no audio device' >&2\nexit 1\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    struct Case {
        const char* name;
        QByteArray player;  // empty: none set, and nothing on the search path
        QString error;
    };
    // A player's last line of complaint is preferred as the reason, after the program's name
    // without its folder; a silent one is reported by its exit status.
    const Case cases[] = {
        {"says why", player.toLocal8Bit(),
         "Cannot play sample file SOUND.WAV: player: no audio device"},
        {"says nothing", "false",
         "Cannot play sample file SOUND.WAV: false: it ended with status 1"},
        {"none at all", "",
         "Cannot play sample file SOUND.WAV: no sample player found (looked for pw-play, paplay "
         "and aplay on the search path; CORVANE_PLAYER names another)"},
    };
    const QByteArray path = qgetenv("PATH");
    // An empty folder as the whole search path hides any player installed on the machine.
    QTemporaryDir empty;
    for (const Case& c : cases) {
        messages.errors.clear();
        if (c.player.isEmpty()) {
            qunsetenv("CORVANE_PLAYER");
            qputenv("PATH", empty.path().toLocal8Bit());
        } else {
            qputenv("CORVANE_PLAYER", c.player);
        }
        PlaySampleFile(messages, nullptr, "/nowhere/SOUND.WAV", "SOUND.WAV");
        // Restored before the check, which leaves the function at once if it fails.
        qputenv("PATH", path);
        QCOMPARE(messages.errors, QStringList{c.error});
    }
    qunsetenv("CORVANE_PLAYER");
    // Not a word of "Playing ..." when nothing plays.
    QVERIFY(messages.notices.isEmpty());
}

void PlaybackTest::MessageClosesWhenPlaybackEnds() {
    // The real message, with a player that plays for a moment.
    PlatformServices real;
    QProcess player;
    player.start("sleep", {"0.5"});
    QVERIFY(player.waitForStarted());
    bool stuck = false;
    // If the message does not close by itself, this closes it after 20 seconds, so the test fails
    // instead of hanging.
    QTimer::singleShot(20000, [&] {
        stuck = true;
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    bool hasStop = false;
    // Looks for the button after 100 ms, while the half-second player should still be running and
    // the message open.
    QTimer::singleShot(100, [&] {
        if (QWidget* box = QApplication::activeModalWidget())
            hasStop = box->findChild<QPushButton*>("cmdStop") != nullptr;
    });
    // Blocks until the message closes, so both timers have to be set before it.
    real.ShowPlaying(nullptr, QString::fromStdString(PlayingMessage("TAKE.WAV")), player);
    QVERIFY(!stuck);
    QVERIFY(hasStop);
    QCOMPARE(player.state(), QProcess::NotRunning);
}

QTEST_MAIN(PlaybackTest)
#include "playback_test.moc"

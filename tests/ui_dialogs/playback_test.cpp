// Playback: the player runs while the message is up and is stopped when it is dismissed; a
// failing or missing player still shows the message.
#include "playback.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>

#include "testing.h"

using namespace corvane;
using namespace corvane::testing;

class PlaybackTest : public QObject {
    Q_OBJECT

  private slots:
    void StopsWhenTheMessageIsDismissed();
    void FailingOrMissingPlayer();
};

void PlaybackTest::StopsWhenTheMessageIsDismissed() {
    QTemporaryDir dir;
    const QString note = dir.filePath("player.txt");
    const QString player = dir.filePath("player");
    QFile script(player);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\necho $$ \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\nexec sleep 60\n")
                     .arg(note)
                     .toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    qputenv("CORVANE_PLAYER", player.toLocal8Bit());

    ScriptedPlatform messages;
    QStringList seen;
    messages.onInformation = [&] {
        QTRY_VERIFY(QFile::exists(note));
        QFile file(note);
        file.open(QIODevice::ReadOnly);
        seen = QString::fromUtf8(file.readAll()).trimmed().split(' ');
    };
    PlaySampleFile(nullptr, "/samples/TAKE 1.WAV", "TAKE 1.WAV");
    qunsetenv("CORVANE_PLAYER");
    QCOMPARE(messages.notices,
             QStringList{"Playing sample file TAKE 1.WAV\nClick OK to resume editing"});
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.mid(1).join(' '), QString("/samples/TAKE 1.WAV"));
    // Stopped, and gone.
    const pid_t pid = seen[0].toInt();
    QVERIFY(pid > 0);
    QVERIFY(::kill(pid, 0) != 0 && errno == ESRCH);
}

void PlaybackTest::FailingOrMissingPlayer() {
    ScriptedPlatform messages;
    // A player that ends at once, as one without a sound device does.
    qputenv("CORVANE_PLAYER", "false");
    PlaySampleFile(nullptr, "/nowhere/SOUND.WAV", "SOUND.WAV");
    // No player anywhere on the search path.
    qunsetenv("CORVANE_PLAYER");
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toLocal8Bit());
    {
        SamplePlayer none("/nowhere/SOUND.WAV");
        QVERIFY(!none.Started());
    }
    PlaySampleFile(nullptr, "/nowhere/SOUND.WAV", "SOUND.WAV");
    qputenv("PATH", path);
    QCOMPARE(messages.notices.size(), qsizetype(2));
}

QTEST_MAIN(PlaybackTest)
#include "playback_test.moc"

// The preview through a real sound server: a PulseAudio server of the test's own, in a private
// runtime folder, plays into a null sink whose monitor is recorded back. Every sample of the
// sound must arrive, the last ones included, before the preview says it has ended.
#include <QAction>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>

#include "editor/model/catalogue.h"
#include "editor/model/description_writer.h"
#include "editor/model/settings.h"
#include "editor/preview/preview_render.h"
#include "editor/preview_ui/preview_player.h"
#include "editor/ui/preview_tools.h"
#include "memory_render.h"
#include "ui_testing.h"

using namespace corvane;

namespace {

constexpr int kServerStartMs = 15000;

// A sound server that lives as long as the test: it never meets a user's server, whose
// address, cookie and runtime folder it does not use, and it ends on its own ten seconds after
// its last client has gone, should the test die before it stops it.
class PrivateSoundServer {
  public:
    // Empty when it runs, else why not.
    QString Start() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty())
            return QStringLiteral("pulseaudio is not installed (scripts/deps.sh installs it)");
        if (!dir_.isValid()) return QStringLiteral("no private runtime folder");
        address_ = QStringLiteral("unix:") + dir_.filePath(QStringLiteral("native"));
        QFile config(dir_.filePath(QStringLiteral("client.conf")));
        if (!config.open(QIODevice::WriteOnly)) return QStringLiteral("no client configuration");
        config.write("autospawn = no\n");
        config.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"PULSE_SERVER", "PULSE_COOKIE", "PULSE_RUNTIME_PATH",
                                 "PULSE_STATE_PATH", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), dir_.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
        environment.insert(QStringLiteral("PULSE_CLIENTCONFIG"), config.fileName());
        server_.setProcessEnvironment(environment);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(
            program, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                      QStringLiteral("--use-pid-file=no"), QStringLiteral("--exit-idle-time=10"),
                      QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
                      QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") +
                          dir_.filePath(QStringLiteral("native")),
                      // Without rewinds a stream that starts is recorded from its first
                      // sample, not from where the sink had already rendered up to.
                      QStringLiteral("-L"),
                      QStringLiteral(
                          "module-null-sink sink_name=corvane rate=44100 channels=1 norewinds=1")});
        if (!server_.waitForStarted()) return QStringLiteral("pulseaudio did not start");
        const bool answering = QTest::qWaitFor(
            [&] {
                if (server_.state() != QProcess::Running) return true;
                QProcess info;
                info.setProcessEnvironment(ClientEnvironment());
                info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
                return info.waitForFinished() && info.exitCode() == 0;
            },
            kServerStartMs);
        if (server_.state() != QProcess::Running || !answering)
            return QStringLiteral("pulseaudio did not answer: ") +
                   QString::fromLocal8Bit(server_.readAll());
        // This process, and the players it starts, reach it and no other.
        qputenv("PULSE_SERVER", address_.toLocal8Bit());
        qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(config.fileName()));
        qputenv("PULSE_COOKIE", QFile::encodeName(dir_.filePath(QStringLiteral("cookie"))));
        return {};
    }

    ~PrivateSoundServer() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished();
    }

    QProcessEnvironment ClientEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), address_);
        environment.insert(QStringLiteral("PULSE_CLIENTCONFIG"),
                           dir_.filePath(QStringLiteral("client.conf")));
        environment.insert(QStringLiteral("PULSE_COOKIE"), dir_.filePath(QStringLiteral("cookie")));
        return environment;
    }

  private:
    QTemporaryDir dir_;
    QString address_;
    QProcess server_;
};

// What the null sink plays, as 16-bit samples, from the moment the recorder runs.
class MonitorRecorder {
  public:
    explicit MonitorRecorder(const PrivateSoundServer& server) {
        recorder_.setProcessEnvironment(server.ClientEnvironment());
        QObject::connect(&recorder_, &QProcess::readyReadStandardOutput,
                         [this] { bytes_ += recorder_.readAllStandardOutput(); });
        recorder_.start(QStringLiteral("parec"),
                        {QStringLiteral("--device=corvane.monitor"), QStringLiteral("--raw"),
                         QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                         QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    }
    ~MonitorRecorder() {
        recorder_.terminate();
        if (!recorder_.waitForFinished(5000)) recorder_.kill();
        recorder_.waitForFinished();
    }
    // The silence of an idle sink arrives as soon as the recording runs.
    bool Running() {
        return QTest::qWaitFor([&] { return !bytes_.isEmpty(); }, kServerStartMs);
    }
    std::vector<std::int16_t> Samples() const {
        std::vector<std::int16_t> samples(std::size_t(bytes_.size() / 2));
        std::memcpy(samples.data(), bytes_.constData(), samples.size() * 2);
        return samples;
    }

  private:
    QProcess recorder_;
    QByteArray bytes_;
};

// Where expected starts in recorded, lined up on a stretch from its middle; −1 while that has
// not arrived.
std::int64_t Onset(const std::vector<std::int16_t>& recorded,
                   const std::vector<std::int16_t>& expected) {
    const auto middle = expected.begin() + std::ptrdiff_t(expected.size() / 2);
    const auto found = std::search(recorded.begin(), recorded.end(), middle, middle + 441);
    if (found == recorded.end()) return -1;
    return (found - recorded.begin()) - (middle - expected.begin());
}

}  // namespace

class SoundServerTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    void initTestCase() {
        const QString why = server_.Start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
    void init() { SetUpBed(); }
    void cleanup() {
        const QString unexpected = TearDownBed();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    void thePreviewPlaysEverySampleToTheEnd() {
        MonitorRecorder recorder(server_);
        QVERIFY(recorder.Running());
        EditorHooks hooks;
        InstallPreviewHooks(hooks);  // the system's sound output, which is now this server
        window_ = StartedWindow(*services_, std::move(hooks));
        PreviewTools* tools = PreviewTools::Of(*window_);
        QVERIFY(tools);
        QVERIFY2(tools->Audio().Problem().isEmpty(), qPrintable(tools->Audio().Problem()));

        // A sawtooth swept up by an envelope, so that no stretch of it repeats, and loud to its
        // last sample, for half a second (the envelope's length).
        Patch& cells = window_->State().Cells;
        PlaceModule(cells, 0, kEnvelopeGenerator);
        cells[0].Params[kEnvStepCount] = 2;
        cells[0].Params[kEnvStartLevel] = 4000;
        cells[0].Params[kEnvStartLevel + 1] = 9000;
        cells[0].Params[kEnvFirstTime] = 250;
        cells[0].Params[kEnvFirstTime + 1] = 250;
        PlaceModule(cells, 1, kOscillator);
        cells[1].InputSource[1] = {0, 1};
        PlaceModule(cells, 2, kFileDump);
        cells[2].SampleFileName = "SWEEP.WAV";
        cells[2].InputSource[1] = {1, 1};
        window_->SetModified(true);
        const std::int32_t count = PreviewSampleCount(cells);
        QCOMPARE(count, 22050);
        const MemoryRender render = RenderToMemory(
            DescriptionText(BuildDescription(cells, count, GetIni(kSampleFileDirectoryKey))));
        QCOMPARE(render.dumps.size(), std::size_t(1));
        const std::vector<std::int16_t>& expected = render.dumps[0].samples;
        QVERIFY(expected.back() != 0);

        window_->findChild<QAction*>(QStringLiteral("cmdPreview"))->trigger();
        QVERIFY(tools->Player().Active());
        QTRY_VERIFY_WITH_TIMEOUT(!tools->Player().Active(), 20000);
        // The preview ends once the server has played it: by then every sample is on its way
        // to the recorder.
        std::vector<std::int16_t> recorded;
        std::int64_t onset = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            (recorded = recorder.Samples(), onset = Onset(recorded, expected), onset >= 0), 10000);
        // The end of the sound, and a little silence after it, has arrived by now.
        QTRY_VERIFY_WITH_TIMEOUT(
            (recorded = recorder.Samples(), std::int64_t(recorded.size()) >= onset + count + 4410),
            10000);
        std::int64_t same = 0;  // samples heard as rendered, counted back from the end
        while (same < count && recorded[onset + count - 1 - same] == expected[count - 1 - same])
            ++same;
        if (same < count)
            QFAIL(qPrintable(QStringLiteral("sample %1 of %2 was heard as %3, not %4")
                                 .arg(count - 1 - same)
                                 .arg(count)
                                 .arg(recorded[onset + count - 1 - same])
                                 .arg(expected[count - 1 - same])));
        QCOMPARE(recorded[onset + count], std::int16_t(0));
    }

  private:
    PrivateSoundServer server_;
};

QTEST_MAIN(SoundServerTest)
#include "sound_server_test.moc"

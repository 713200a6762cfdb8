// The render window with the real engine: a finished run lists its file, an unopenable sample
// file ends in the engine's message with the path and the reason, and Cancel interrupts.
#include <signal.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "editor/dialogs/render.h"
#include "editor/model/description_writer.h"
#include "editor/model/paths.h"
#include "editor/model/profile_file.h"
#include "editor/model/project_file.h"
#include "editor/model/recovery.h"
#include "editor/model/render_preparation.h"
#include "editor/model/sample_file_problems.h"
#include "editor/model/settings.h"
#include "editor/preview_ui/waveform_view.h"
#include "testing.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// An oscillator into a File dump, as a description in a render folder of its own.
struct Run {
    Run(const std::string& sampleDirectory, std::int32_t samples, int format = 0) {
        Patch cells;
        PlaceModule(cells, 0, kOscillator);
        PlaceModule(cells, 1, kFileDump);
        cells[1].InputSource[1] = SourceRef{0, 1};
        cells[1].Params[kFileDumpFormat] = format;
        cells[1].SampleFileName = format == 0 ? "TAKE.WAV" : "TAKE.RAW";
        RenderPreparation preparation = PrepareRender(cells, samples, sampleDirectory);
        auto folder = std::make_unique<RenderFolder>();
        folderPath = QString::fromStdString(folder->Path());
        WriteDescription(preparation.Text, JoinPath(folder->Path(), kDescriptionFileName));
        samplePath = SamplePathsInEngineOrder(cells, sampleDirectory).front();
        window = new frmRender(services, CVNVSE_PATH, std::move(folder), {samplePath}, samples);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        window->Start();
    }
    ~Run() { delete window; }
    QString Result() const { return Child<QLabel>(window, "lblResult")->text(); }

    ScriptedPlatform services;
    frmRender* window;
    QString folderPath;
    std::string samplePath;
};

}  // namespace

class RenderWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void FinishedRunListsItsFile();
    void UnopenableSampleFileGivesTheEnginesMessageAndTheReason();
    void CancelInterruptsAndTheFileIsWrittenOut();
    void EndlessSampleFilesAreNeitherReadWholeNorWaitedOn();
    void AKilledEditorLeavesNoEngineAndItsFolderGoesAtTheNextStart();
    void AStopSignalEndsTheRenderAndKeepsTheUnsavedChanges();
};

void RenderWindowTest::FinishedRunListsItsFile() {
    QTemporaryDir samples;
    Run run(samples.path().toStdString(), 44100);
    const QSize opened = run.window->size();
    QTRY_VERIFY_WITH_TIMEOUT(!run.window->Running(), 30000);
    // The file's row takes its room inside the window, which keeps its size.
    QCOMPARE(run.window->size(), opened);
    QCOMPARE(run.Result(), QString("Sample generation has finished."));
    QCOMPARE(run.window->windowTitle(), QString("Generating sample file - finished"));
    QCOMPARE(Child<QProgressBar>(run.window, "pgbProgress")->value(), 1000);
    QVERIFY(Child<QLabel>(run.window, "lblProgress")->text().startsWith("44100 of 44100 samples"));
    const QString console = Child<QPlainTextEdit>(run.window, "txtConsole")->toPlainText();
    QVERIFY(console.contains("  Digital signal processing ... COMPLETE"));
    QVERIFY(console.endsWith("*** Sample generation has finished"));
    QCOMPARE(Child<QLabel>(run.window, "lblSampleFile0")->text(),
             QString::fromStdString(run.samplePath) + "\n1.00 s, WAV, 16-bit mono, 44100 Hz");
    // Its waveform, read back from the file: every sample of the second.
    auto* waveform = Child<WaveformView>(run.window, "wavSampleFile0");
    QVERIFY(waveform->HasSamples());
    QCOMPARE(waveform->Count(), 44100);
    // Widgets added to a shown window appear with the next turn of the event loop, as a user
    // sees them.
    QTRY_VERIFY(Child<QPushButton>(run.window, "cmdPlay0")->isVisible());
    QTRY_VERIFY(Child<QPushButton>(run.window, "cmdShowFolder0")->isVisible());
    QTRY_VERIFY(Child<QPushButton>(run.window, "cmdCloseButton")->isVisible());
    QTRY_VERIFY(!Child<QPushButton>(run.window, "cmdCancelButton")->isVisible());
    // Where no file manager can be started (as here, without a desktop), the window says so.
    Child<QPushButton>(run.window, "cmdShowFolder0")->click();
    QCOMPARE(run.Result(),
             "Sample generation has finished.\nNo file manager could be started to "
             "show the folder " +
                 samples.path() + ".");
    // The description was read and its folder is gone.
    QVERIFY(!QFileInfo::exists(run.folderPath));
}

void RenderWindowTest::UnopenableSampleFileGivesTheEnginesMessageAndTheReason() {
    // A sample folder under a plain file cannot exist, whoever runs the test.
    QTemporaryDir scratch;
    QFile blocker(scratch.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Run run(scratch.filePath("file/samples").toStdString(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!run.window->Running(), 30000);
    QCOMPARE(run.Result(), "Could not open sample file for output.\ncannot write sample file " +
                               QString::fromStdString(run.samplePath) + ": Not a directory");
    QVERIFY(!run.window->findChild<QLabel*>("lblSampleFile0"));
    QCOMPARE(run.window->windowTitle(), QString("Generating sample file - failed"));
    QVERIFY(!QFileInfo::exists(run.folderPath));

    // Another folder, from the window that says this one cannot be written.
    TempSettings settings;
    ScriptedPlatform& platform = run.services;
    const QString other = scratch.filePath("other");
    platform.onDialog = [&](QDialog& dialog) {
        auto* folder = Child<QLineEdit>(&dialog, "txtSampleFolder");
        folder->setText(other);
        Child<QLineEdit>(&dialog, "txtInstallFolder")->setText(scratch.path());
        Child<QPushButton>(&dialog, "cmdOKButton")->click();
        return dialog.result();
    };
    auto* change = Child<QPushButton>(run.window, "cmdChangeFolder");
    QCOMPARE(change->text(), QString::fromUtf8("Change folder\u2026"));
    change->click();
    QCOMPARE(platform.dialogs, QStringList{"frmPreferences"});
    QCOMPARE(platform.errors, QStringList());
    QCOMPARE(GetIni(kSampleFileDirectoryKey), other.toStdString());
    QVERIFY(run.Result().endsWith("The sample folder is now " + other +
                                  ": Generate again to render there."));
}

void RenderWindowTest::CancelInterruptsAndTheFileIsWrittenOut() {
    QTemporaryDir samples;
    Run run(samples.path().toStdString(), 2147483647, 1);
    // Cancel once the engine is in its sample loop.
    QTRY_VERIFY_WITH_TIMEOUT(
        Child<QLabel>(run.window, "lblProgress")->text().split(' ').front() != "0", 30000);
    QTest::mouseClick(Child<QPushButton>(run.window, "cmdCancelButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!run.window->Running(), 30000);
    QCOMPARE(run.Result(), QString("Interrupted: what was rendered has been written out."));
    const QString console = Child<QPlainTextEdit>(run.window, "txtConsole")->toPlainText();
    QVERIFY(console.contains("INTERRUPTED"));
    const QString listed = Child<QLabel>(run.window, "lblSampleFile0")->text();
    QVERIFY(listed.contains("raw 16-bit mono samples"));
    const qint64 held = QFileInfo(QString::fromStdString(run.samplePath)).size() / 2;
    QVERIFY(held > 1000);
    // The count is the file's to the last sample, not the engine's last count in thousands.
    QVERIFY2(Child<QLabel>(run.window, "lblProgress")
                 ->text()
                 .startsWith(QString("%1 of 2147483647 samples").arg(held)),
             qPrintable(Child<QLabel>(run.window, "lblProgress")->text()));
    QVERIFY(!QFileInfo::exists(run.folderPath));
}

void RenderWindowTest::EndlessSampleFilesAreNeitherReadWholeNorWaitedOn() {
    QTemporaryDir samples;
    EndlessSampleFiles files(samples.path().toStdString());
    QVERIFY(files.Made());
    const MemoryRise memory;
    ScriptedPlatform messages;
    // An engine that writes nothing and finishes: the window lists the files as they are.
    frmRender window(messages, "/bin/true", std::make_unique<RenderFolder>(),
                     {files.Huge, files.Zero, files.Pipe}, 1000);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    window.Start();
    QTRY_VERIFY_WITH_TIMEOUT(!window.Running(), 30000);
    QCOMPARE(Child<QLabel>(&window, "lblSampleFile0")->text(),
             QString::fromStdString(files.Huge) + "\n20000.0 s, WAV, 16-bit mono, 44100 Hz");
    for (const auto& [row, path] :
         {std::pair{"lblSampleFile1", files.Zero}, {"lblSampleFile2", files.Pipe}})
        QCOMPARE(Child<QLabel>(&window, row)->text(),
                 QString::fromStdString(path) + "\nnot read back: not a regular file");
    auto* huge = Child<WaveformView>(&window, "wavSampleFile0");
    QTRY_VERIFY_WITH_TIMEOUT(huge->HasSamples(), 120000);
    QCOMPARE(huge->Count(), std::int64_t{882000000});
    QVERIFY(!Child<WaveformView>(&window, "wavSampleFile1")->HasSamples());
    QVERIFY(!Child<WaveformView>(&window, "wavSampleFile2")->HasSamples());
    QVERIFY2(memory.Bytes() < 64 << 20, qPrintable(QString::number(memory.Bytes())));
}

// The process ids whose parent is parent, from /proc.
static QList<qint64> ChildrenOf(qint64 parent) {
    QList<qint64> children;
    for (const QString& name : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number) continue;
        QFile stat("/proc/" + name + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent) children.append(pid);
    }
    return children;
}

// Gone, or a zombie that nobody has reaped yet.
static bool Ended(qint64 pid) {
    QFile stat("/proc/" + QString::number(pid) + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

void RenderWindowTest::AKilledEditorLeavesNoEngineAndItsFolderGoesAtTheNextStart() {
    QTemporaryDir runtime, samples;
    QProcess owner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    owner.setProcessEnvironment(env);
    owner.start(RENDER_OWNER_PATH, {CVNVSE_PATH, samples.path()});
    QVERIFY(owner.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(owner.canReadLine(), 30000);
    const QString folder = QString::fromUtf8(owner.readLine()).trimmed();
    QVERIFY(folder.startsWith(runtime.path()));
    const QList<qint64> engines = ChildrenOf(owner.processId());
    QCOMPARE(engines.size(), 1);
    // No handler, no clearing up: only the system sees the editor go.
    ::kill(static_cast<pid_t>(owner.processId()), SIGKILL);
    QVERIFY(owner.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(Ended(engines.front()), 10000);
    QVERIFY(QFileInfo::exists(folder));
    // The next start sweeps what the killed editor left, and only that.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    auto living = std::make_unique<RenderFolder>();
    RemoveStaleRenderFolders("corvane", EditorRenderFolderParents());
    qunsetenv("XDG_RUNTIME_DIR");
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(living->Path().rfind(runtime.path().toStdString(), 0) == 0);
    QVERIFY(QFileInfo::exists(QString::fromStdString(living->Path())));
}

void RenderWindowTest::AStopSignalEndsTheRenderAndKeepsTheUnsavedChanges() {
    for (const int signal : {SIGTERM, SIGHUP}) {
        QTemporaryDir runtime, samples, config, projects;
        // The project as last saved: the copy goes beside it, never over it.
        const QString project = projects.filePath("SONG.CVN");
        Patch saved = EmptyPatch();
        PlaceModule(saved, 0, kOscillator);
        QCOMPARE(WriteProjectFile(project.toStdString(), saved), FileResult::Done);
        QFile projectFile(project);
        QVERIFY(projectFile.open(QIODevice::ReadOnly));
        const QByteArray before = projectFile.readAll();
        projectFile.close();

        QProcess owner;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", config.path());
        owner.setProcessEnvironment(env);
        owner.start(RENDER_OWNER_PATH, {CVNVSE_PATH, samples.path(), project});
        QVERIFY(owner.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(owner.canReadLine(), 30000);
        const QList<qint64> engines = ChildrenOf(owner.processId());
        QCOMPARE(engines.size(), 1);
        ::kill(static_cast<pid_t>(owner.processId()), signal);
        QVERIFY(owner.waitForFinished(30000));
        QCOMPARE(owner.exitStatus(), QProcess::NormalExit);
        QCOMPARE(owner.exitCode(), 128 + signal);
        // The render was stopped and written out, and its folder is gone.
        QVERIFY(Ended(engines.front()));
        QVERIFY(QFileInfo(samples.filePath("LONG.RAW")).size() > 0);
        QVERIFY(QDir(runtime.path()).isEmpty());
        // The unsaved change is in the copy, which the settings name for the next start.
        const QString copy = projects.filePath("SONG.recovered.CVN");
        Patch recovered = EmptyPatch();
        QCOMPARE(ReadProjectFile(copy.toStdString(), recovered), FileResult::Done);
        QCOMPARE(recovered[2].Identifier, std::string("unsaved"));
        QVERIFY(projectFile.open(QIODevice::ReadOnly));
        QCOMPARE(projectFile.readAll(), before);
        const std::string settings = config.filePath("corvane/CORVEDIT.INI").toStdString();
        QCOMPARE(ReadProfileString(settings, "Corvane", kRecoveryFileKey), copy.toStdString());
    }
}

QTEST_MAIN(RenderWindowTest)
#include "render_window_test.moc"

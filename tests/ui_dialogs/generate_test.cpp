// The Generate dialog and the generation: lengths and messages, the current directory while
// it is open, the description written and the launcher started; and the real launcher
// running the real engine without a terminal.
#include "generate.h"

#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "description_writer.h"
#include "length.h"
#include "run_program.h"
#include "settings.h"
#include "testing.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// An installation directory whose launcher only notes how and where it was started.
class StandInInstallation {
  public:
    explicit StandInInstallation(bool withLauncher = true) {
        if (!withLauncher) return;
        QFile launcher(Path(kEngineLauncherName));
        launcher.open(QIODevice::WriteOnly);
        launcher.write(
            "#!/bin/sh\n{ pwd; printf '%s\\n' \"$#\" \"$@\"; } > started.tmp\n"
            "mv started.tmp started.txt\n");
        launcher.close();
        launcher.setPermissions(launcher.permissions() | QFileDevice::ExeOwner);
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    std::string Directory() const { return dir_.path().toStdString(); }
    // The launcher's note: its directory, its argument count and its arguments.
    QStringList Started() const {
        QFile note(Path("started.txt"));
        if (!note.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(note.readAll()).split('\n', Qt::SkipEmptyParts);
    }

  private:
    QTemporaryDir dir_;
};

EditorState StateIn(const StandInInstallation& installation) {
    EditorState state;
    state.InstallDirectory = installation.Directory();
    PlaceModule(state.Cells, 0, kOscillator);
    PlaceModule(state.Cells, 1, kFileDump);
    state.Cells[1].InputSource[1] = SourceRef{0, 1};
    return state;
}

QString FirstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readLine()).trimmed();
}

}  // namespace

class GenerateTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { startDirectory_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(startDirectory_); }
    void DefaultLength();
    void Lengths_data();
    void Lengths();
    void CancelRestoresTheDirectory();
    void MissingLauncher();
    void DescriptionNotWritten();
    void RefusedPatchIsNotWritten();
    void ClosedStandardDescriptorsReachTheEngineAsNull();
    void RealEngineWritesTheSample();

  private:
    QString startDirectory_;
};

void GenerateTest::DefaultLength() {
    TempSettings settings;
    StandInInstallation installation;
    EditorState state;
    state.InstallDirectory = installation.Directory();
    {
        frmGenerate dialog(state);
        QCOMPARE(Child<QLineEdit>(&dialog, "txtSampleLength")->text(), QString());
    }
    for (int k : {2, 6}) PlaceModule(state.Cells, k, kEnvelopeGenerator);
    state.Cells[2].Params[kEnvStepCount] = 3;
    state.Cells[2].Params[kEnvFirstTime] = 1300;  // 1.5 s in all
    state.Cells[6].Params[kEnvStepCount] = 2;
    state.Cells[6].Params[kEnvFirstTime + 1] = 2150;  // 2.25 s in all
    frmGenerate dialog(state);
    QCOMPARE(dialog.windowTitle(), QString("Generate sample file"));
    QCOMPARE(Child<QLineEdit>(&dialog, "txtSampleLength")->text(), QString("2.25"));
    auto* units = Child<QComboBox>(&dialog, "cboLengthUnits");
    QCOMPARE(units->count(), 2);
    QCOMPARE(units->currentText(), QString("seconds"));
    QVERIFY(Child<QPushButton>(&dialog, "cmdOKButton")->isDefault());
    QVERIFY(ShowActive(dialog));
    QCOMPARE(Child<QLineEdit>(&dialog, "txtSampleLength")->selectedText(), QString("2.25"));
}

void GenerateTest::Lengths_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("count");  // -1: refused
    QTest::newRow("2 seconds") << "2" << 0 << 88200;
    QTest::newRow("88200 samples") << "88200" << 1 << 88200;
    QTest::newRow("0.5 seconds") << " 0.5 " << 0 << 22050;
    QTest::newRow("1000.5 samples to even") << "1000.5" << 1 << 1000;
    QTest::newRow("1001.5 samples to even") << "1001.5" << 1 << 1002;
    QTest::newRow("48695 seconds") << "48695" << 0 << 2147449500;
    QTest::newRow("48696 seconds") << "48696" << 0 << -1;
    QTest::newRow("zero") << "0" << 0 << -1;
    QTest::newRow("negative") << "-3" << 0 << -1;
    QTest::newRow("not a number") << "abc" << 0 << -1;
    QTest::newRow("empty") << "" << 1 << -1;
}

void GenerateTest::Lengths() {
    QFETCH(QString, typed);
    QFETCH(int, unit);
    QFETCH(int, count);
    TempSettings settings;
    ScriptedPlatform messages;
    StandInInstallation installation;
    EditorState state = StateIn(installation);
    GenerateCommand command(state);
    frmGenerate& dialog = command.Dialog();
    QVERIFY(ShowActive(dialog));
    QCOMPARE(QDir::currentPath().toStdString(), installation.Directory());
    Child<QLineEdit>(&dialog, "txtSampleLength")->setText(typed);
    Child<QComboBox>(&dialog, "cboLengthUnits")->setCurrentIndex(unit);
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdOKButton"), Qt::LeftButton);
    if (count < 0) {
        QCOMPARE(messages.errors, QStringList{"Invalid number entered"});
        QVERIFY(dialog.isVisible());
        QVERIFY(!QFile::exists(installation.Path(kDescriptionFileName)));
        QCOMPARE(QDir::currentPath().toStdString(), installation.Directory());
        dialog.reject();
        command.Finish();
        QCOMPARE(QDir::currentPath(), startDirectory_);
        return;
    }
    command.Finish();
    QVERIFY(messages.errors.empty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.SampleCount(), std::optional<std::int32_t>(count));
    QCOMPARE(QDir::currentPath(), startDirectory_);
    // The launcher ran in the installation directory with the one argument, and found the
    // description there.
    QTRY_VERIFY(!installation.Started().isEmpty());
    QCOMPARE(installation.Started(),
             (QStringList{QString::fromStdString(installation.Directory()), "1", "~CVN0001.TMP"}));
    QCOMPARE(FirstLine(installation.Path("~cvn0001.tmp")), QString::number(count));
    // A first run's sample folder is made, so that the engine can write into it.
    QVERIFY(QFileInfo(QString::fromStdString(settings.SampleDirectory())).isDir());
}

void GenerateTest::CancelRestoresTheDirectory() {
    TempSettings settings;
    StandInInstallation installation;
    EditorState state = StateIn(installation);
    for (bool closeBox : {false, true}) {
        GenerateCommand command(state);
        frmGenerate& dialog = command.Dialog();
        QVERIFY(ShowActive(dialog));
        QCOMPARE(QDir::currentPath().toStdString(), installation.Directory());
        if (closeBox)
            dialog.close();
        else
            QTest::mouseClick(Child<QPushButton>(&dialog, "cmdCancelButton"), Qt::LeftButton);
        command.Finish();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(QDir::currentPath(), startDirectory_);
    }
    QVERIFY(!QFile::exists(installation.Path(kDescriptionFileName)));
}

void GenerateTest::MissingLauncher() {
    TempSettings settings;
    ScriptedPlatform messages;
    StandInInstallation installation(false);
    EditorState state = StateIn(installation);
    GenerateCommand command(state);
    frmGenerate& dialog = command.Dialog();
    Child<QLineEdit>(&dialog, "txtSampleLength")->setText("1");
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdOKButton"), Qt::LeftButton);
    command.Finish();
    QCOMPARE(messages.errors, QStringList{"Cannot locate selected program"});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(FirstLine(installation.Path(kDescriptionFileName)), QString("44100"));
    QCOMPARE(QDir::currentPath(), startDirectory_);
}

void GenerateTest::DescriptionNotWritten() {
    TempSettings settings;
    ScriptedPlatform messages;
    StandInInstallation installation;
    // A folder in the description's place cannot be written as a file.
    QVERIFY(QDir().mkdir(installation.Path(kDescriptionFileName)));
    EditorState state = StateIn(installation);
    GenerateCommand command(state);
    frmGenerate& dialog = command.Dialog();
    Child<QLineEdit>(&dialog, "txtSampleLength")->setText("1");
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdOKButton"), Qt::LeftButton);
    command.Finish();
    QCOMPARE(messages.errors, QStringList{"Error during sample generation"});
    QTest::qWait(200);
    QVERIFY(installation.Started().isEmpty());

    // An installation directory that does not exist: nothing is written anywhere.
    messages.errors.clear();
    state.InstallDirectory = installation.Directory() + "/missing";
    GenerateCommand elsewhereCommand(state);
    frmGenerate& elsewhere = elsewhereCommand.Dialog();
    Child<QLineEdit>(&elsewhere, "txtSampleLength")->setText("1");
    QTest::mouseClick(Child<QPushButton>(&elsewhere, "cmdOKButton"), Qt::LeftButton);
    elsewhereCommand.Finish();
    QCOMPARE(messages.errors, QStringList{"Error during sample generation"});
    QVERIFY(!QFile::exists(QDir(startDirectory_).filePath(kDescriptionFileName)));
    QCOMPARE(QDir::currentPath(), startDirectory_);
}

void GenerateTest::RefusedPatchIsNotWritten() {
    TempSettings settings;
    ScriptedPlatform messages;
    StandInInstallation installation;
    EditorState state = StateIn(installation);
    state.Cells[1].SampleFileName = "../X.WAV";
    PlaceModule(state.Cells, 6, kFileDump);
    state.Cells[6].SampleFileName = "SOUND.WAV";
    state.Cells[6].InputSource[1] = SourceRef{0, 1};
    state.Cells[7] = state.Cells[6];
    GenerateCommand command(state);
    frmGenerate& dialog = command.Dialog();
    Child<QLineEdit>(&dialog, "txtSampleLength")->setText("1");
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdOKButton"), Qt::LeftButton);
    command.Finish();
    // Every problem, each on a line of its own under the usual message.
    QCOMPARE(
        messages.errors,
        QStringList{"Error during sample generation\n"
                    "Module [ 1, 2] has the sample file name \"../X.WAV\", which holds a \"/\"\n"
                    "Module [ 2, 2] and Module [ 2, 3] write the same sample file \"SOUND.WAV\""});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!QFile::exists(installation.Path(kDescriptionFileName)));
    QTest::qWait(200);
    QVERIFY(installation.Started().isEmpty());
    QCOMPARE(QDir::currentPath(), startDirectory_);
}

void GenerateTest::ClosedStandardDescriptorsReachTheEngineAsNull() {
    // A launcher that notes where its descriptors 0, 1 and 2 lead, before it opens anything.
    QTemporaryDir install;
    QFile launcher(install.filePath(kEngineLauncherName));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    launcher.write(
        "#!/bin/sh\n"
        "t0=$(readlink /proc/$$/fd/0 || echo closed)\n"
        "t1=$(readlink /proc/$$/fd/1 || echo closed)\n"
        "t2=$(readlink /proc/$$/fd/2 || echo closed)\n"
        "printf '%s\\n' \"$t0\" \"$t1\" \"$t2\" > note.tmp\n"
        "mv note.tmp note.txt\n");
    launcher.close();
    launcher.setPermissions(launcher.permissions() | QFileDevice::ExeOwner);
    QVERIFY(QDir::setCurrent(install.path()));

    // The editor started with all three closed.
    int saved[3];
    for (int fd = 0; fd < 3; ++fd) saved[fd] = dup(fd);
    for (int fd = 0; fd < 3; ++fd) close(fd);
    const RunResult run = RunProgram(nullptr, kEngineLauncherName, kDescriptionArgument);
    for (int fd = 0; fd < 3; ++fd) {
        dup2(saved[fd], fd);
        close(saved[fd]);
    }
    QCOMPARE(run, RunResult::Started);
    QTRY_VERIFY(QFile::exists(install.filePath("note.txt")));
    QFile note(install.filePath("note.txt"));
    QVERIFY(note.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(note.readAll()), QString("/dev/null\n/dev/null\n/dev/null\n"));
}

void GenerateTest::RealEngineWritesTheSample() {
    TempSettings settings;
    ScriptedPlatform messages;
    QTemporaryDir install;
    for (const char* file : {CVNVSE_PATH, LAUNCHER_PATH}) {
        const QString name = QFileInfo(QString(file)).fileName();
        QVERIFY(QFile::copy(file, install.filePath(name)));
    }
    // Without a terminal the launcher runs the engine with its console in a log.
    qputenv("CORVANE_TERMINAL", "none");
    EditorState state;
    state.InstallDirectory = install.path().toStdString();
    PlaceModule(state.Cells, 0, kOscillator);
    PlaceModule(state.Cells, 1, kFileDump);
    state.Cells[1].InputSource[1] = SourceRef{0, 1};
    state.Cells[1].SampleFileName = "TAKE.WAV";
    GenerateCommand command(state);
    frmGenerate& dialog = command.Dialog();
    Child<QLineEdit>(&dialog, "txtSampleLength")->setText("4410");
    Child<QComboBox>(&dialog, "cboLengthUnits")->setCurrentIndex(1);
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdOKButton"), Qt::LeftButton);
    command.Finish();
    QVERIFY(messages.errors.empty());
    // The engine deletes the description once read, and ends by writing its closing line.
    const QString sample = QString::fromStdString(settings.SampleDirectory()) + "/TAKE.WAV";
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(install.filePath("~cvn0001.tmp")), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(sample).size(), qint64(44 + 2 * 4410), 30000);
    QVERIFY(QFileInfo(install.filePath("cvnvse.log")).size() > 0);
}

QTEST_MAIN(GenerateTest)
#include "generate_test.moc"

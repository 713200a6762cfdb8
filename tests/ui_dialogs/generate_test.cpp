// The Generate dialog and the generation: lengths and messages, the description written in a
// private folder that goes afterwards, the engine located (or offered), the launcher started
// for EngineWindow=terminal; and the real launcher running the real engine without a terminal.
#include "editor/dialogs/generate.h"

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/render.h"
#include "editor/model/description_writer.h"
#include "editor/model/length.h"
#include "editor/model/settings.h"
#include "testing.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// An installation directory whose launcher notes how and where it was started, and the
// description's first line, into the installation directory; then it deletes the description,
// as the engine does once it has read it.
class StandInInstallation {
  public:
    // Without a launcher the folder stays empty, which is how an installation that lacks the
    // engine is set up.
    explicit StandInInstallation(bool withLauncher = true) {
        if (!withLauncher) return;
        QFile launcher(Path(kEngineLauncherName));
        launcher.open(QIODevice::WriteOnly);
        // The note is written as started.tmp and renamed only after the description is deleted, so
        // once started.txt exists it is complete and the description is gone. The script looks for
        // the description in the directory it was started in, but writes beside itself, found
        // through $0.
        launcher.write(
            "#!/bin/sh\nnote=$(dirname \"$0\")\n"
            "{ pwd; printf '%s\\n' \"$#\" \"$@\"; head -n 1 ~cvn0001.tmp | tr -d '\\r'; } > "
            "\"$note/started.tmp\"\n"
            "rm ~cvn0001.tmp\nmv \"$note/started.tmp\" \"$note/started.txt\"\n");
        launcher.close();
        // A file created through QFile has no execute bit, and without it the script could not be
        // started. The bits it already has are kept.
        launcher.setPermissions(launcher.permissions() | QFileDevice::ExeOwner);
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    std::string Directory() const { return dir_.path().toStdString(); }
    // The launcher's note: its directory, its argument count, its arguments, the description's
    // first line.
    QStringList Started() const {
        // An empty list means that the launcher has not finished its note, or never ran. Tests
        // that expect a start therefore poll this, and tests that expect none wait a little first.
        QFile note(Path("started.txt"));
        if (!note.open(QIODevice::ReadOnly)) return {};
        // The text ends with a newline, so a plain split would add an empty last item. Skipping
        // empty parts leaves exactly four items for a launcher given one argument.
        return QString::fromUtf8(note.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Every name in the installation directory.
    QStringList Entries() const {
        // QDir sorts by name unless told otherwise, so the result can be compared with a list
        // written in that order.
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

  private:
    QTemporaryDir dir_;
};

// A runtime folder of its own (XDG_RUNTIME_DIR), where the render folders are made.
class TempRuntime {
  public:
    // The variable holds for the whole process and is inherited by the programs it starts, so the
    // object has to exist before a generation begins. The member dir_ is already made when the
    // constructor's body runs.
    TempRuntime() { qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit()); }
    // The body runs before dir_ is destroyed, so the variable is gone by the time the folder is
    // deleted.
    ~TempRuntime() { qunsetenv("XDG_RUNTIME_DIR"); }
    QString Path() const { return dir_.path(); }
    QStringList Entries() const {
        // Hidden entries count as well, so that an empty list means nothing at all was left
        // behind.
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

  private:
    QTemporaryDir dir_;
};

// The smallest patch that has something to write: cell 0 feeds input 1 of the File dump in cell 1.
// Tests for refused patches start from this one and spoil it.
EditorState StateIn(const StandInInstallation& installation) {
    EditorState state;
    state.InstallDirectory = installation.Directory();
    PlaceModule(state.Cells, 0, kOscillator);
    PlaceModule(state.Cells, 1, kFileDump);
    state.Cells[1].InputSource[1] = SourceRef{0, 1};
    return state;
}

// Typing into the field and clicking the button takes the same path as a user, so the dialog's own
// check of the number is part of what is tested.
void OkWithLength(frmGenerate& dialog, const QString& length) {
    Child<QLineEdit>(&dialog, "txtSampleLength")->setText(length);
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdOKButton"), Qt::LeftButton);
}

}  // namespace

// Qt Test runs each private slot as a test of its own, except init and cleanup, which it calls
// around every test and every data row, and Lengths_data, which supplies the rows for Lengths.
class GenerateTest : public QObject {
    Q_OBJECT

  private slots:
    // The directory is noted because one test changes it, and because Lengths checks that no
    // description was left in it.
    void init() { startDirectory_ = QDir::currentPath(); }
    // A failed QVERIFY returns from the test function at once, so the directory is put back here,
    // where it happens after a failure too.
    void cleanup() { QDir::setCurrent(startDirectory_); }
    void DefaultLength();
    void Lengths_data();
    void Lengths();
    void CancelWritesNothing();
    void MissingEngine();
    void EngineBesideTheEditorIsOffered();
    void RefusedPatchIsNotWritten();
    void SampleFolderWithABackslashIsRefused();
    void NothingToWriteIsAskedFirst();
    void ClosedStandardDescriptorsReachTheEngineOpen();
    void RealEngineWritesTheSampleThroughTheLauncher();
    void TheLauncherClosesItsTerminalWhenItIsStopped();

  private:
    QString startDirectory_;
};

// The length offered comes from the envelopes in the patch. With none the field is empty; with
// several the longest one counts.
void GenerateTest::DefaultLength() {
    ScriptedPlatform messages;
    TempSettings settings;
    StandInInstallation installation;
    EditorState state;
    state.InstallDirectory = installation.Directory();
    {
        frmGenerate dialog(messages, state);
        QCOMPARE(Child<QLineEdit>(&dialog, "txtSampleLength")->text(), QString());
    }
    for (int k : {2, 6}) PlaceModule(state.Cells, k, kEnvelopeGenerator);
    state.Cells[2].Params[kEnvStepCount] = 3;
    // The totals noted here come out if a step that is not set lasts 100 ms: 1300 + 100 + 100 =
    // 1500 for cell 2, and 100 + 2150 = 2250 for cell 6.
    state.Cells[2].Params[kEnvFirstTime] = 1300;  // 1.5 s in all
    state.Cells[6].Params[kEnvStepCount] = 2;
    state.Cells[6].Params[kEnvFirstTime + 1] = 2150;  // 2.25 s in all
    frmGenerate dialog(messages, state);
    QCOMPARE(dialog.windowTitle(), QString("Generate sample file"));
    // 2.25 is the longer of the two envelopes, neither the first one found (1.5) nor the sum
    // (3.75).
    QCOMPARE(Child<QLineEdit>(&dialog, "txtSampleLength")->text(), QString("2.25"));
    auto* units = Child<QComboBox>(&dialog, "cboLengthUnits");
    QCOMPARE(units->count(), 2);
    QCOMPARE(units->currentText(), QString("seconds"));
    QVERIFY(Child<QPushButton>(&dialog, "cmdOKButton")->isDefault());
    QVERIFY(ShowActive(dialog));
    // The number is selected once the window is active, so that typing replaces it.
    QCOMPARE(Child<QLineEdit>(&dialog, "txtSampleLength")->selectedText(), QString("2.25"));
}

// Unit 0 is seconds and unit 1 is samples, the order of the entries in the dialog's list. Seconds
// are converted at 44100 samples each, so 2 becomes 88200.
void GenerateTest::Lengths_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("count");  // -1: refused
    QTest::newRow("2 seconds") << "2" << 0 << 88200;
    QTest::newRow("88200 samples") << "88200" << 1 << 88200;
    // The blanks around the number are accepted.
    QTest::newRow("0.5 seconds") << " 0.5 " << 0 << 22050;
    // A half goes to the even neighbour: 1000.5 falls to 1000 while 1001.5 rises to 1002. Rounding
    // halves upwards would give 1001 for the first.
    QTest::newRow("1000.5 samples to even") << "1000.5" << 1 << 1000;
    QTest::newRow("1001.5 samples to even") << "1001.5" << 1 << 1002;
    // The count has to fit a signed 32-bit integer, at most 2147483647. 48695 × 44100 = 2147449500
    // still fits, while one second more gives 2147493600 and is refused.
    QTest::newRow("48695 seconds") << "48695" << 0 << 2147449500;
    QTest::newRow("48696 seconds") << "48696" << 0 << -1;
    QTest::newRow("zero") << "0" << 0 << -1;
    QTest::newRow("negative") << "-3" << 0 << -1;
    QTest::newRow("not a number") << "abc" << 0 << -1;
    // Tried in samples, so that the message for that unit is checked too.
    QTest::newRow("empty") << "" << 1 << -1;
}

// Runs once for each row. A refused length keeps the dialog open and starts nothing; an accepted
// one is followed through to the launcher's note and the removal of the private folder.
void GenerateTest::Lengths() {
    QFETCH(QString, typed);
    QFETCH(int, unit);
    QFETCH(int, count);
    TempSettings settings;
    TempRuntime runtime;
    // With this setting the launcher is started; without it the engine runs in the render window,
    // as the test of the offered engine shows.
    PutIni(kEngineWindowKey, "terminal");
    ScriptedPlatform messages;
    StandInInstallation installation;
    EditorState state = StateIn(installation);
    GenerateCommand command(messages, state);
    frmGenerate& dialog = command.Dialog();
    QVERIFY(ShowActive(dialog));
    Child<QComboBox>(&dialog, "cboLengthUnits")->setCurrentIndex(unit);
    OkWithLength(dialog, typed);
    if (count < 0) {
        QCOMPARE(messages.errors, QStringList{"Invalid number entered"});
        // Below it, what the field takes in the unit chosen.
        QCOMPARE(messages.errorDetails,
                 QStringList{unit == 0
                                 ? "Sample length: a number of seconds above 0, up to 48695.77"
                                 : "Sample length: a number of samples above 0, up to 2147483647"});
        // The dialog stays open after a refusal so that the number can be corrected. It is
        // rejected by hand here to end it before Finish.
        QVERIFY(dialog.isVisible());
        dialog.reject();
        command.Finish();
        QVERIFY(runtime.Entries().isEmpty());
        return;
    }
    command.Finish();
    QVERIFY2(messages.errors.empty(), qPrintable(messages.errors.join('\n')));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The count is compared as a 32-bit integer, which is enough for the largest accepted row,
    // 2147449500.
    QCOMPARE(dialog.SampleCount(), std::optional<std::int32_t>(count));
    // The launcher ran in a private folder of the runtime folder with the one argument, and
    // found the description there; the folder goes once it has ended.
    QTRY_VERIFY(!installation.Started().isEmpty());
    // The items are the working directory, the argument count, the argument itself and the first
    // line of the description, in that order.
    const QStringList started = installation.Started();
    QCOMPARE(started.size(), 4);
    QCOMPARE(QFileInfo(started[0]).dir().path(), runtime.Path());
    QVERIFY(QFileInfo(started[0]).fileName().startsWith("corvane-"));
    // The argument names the description in capitals although the file on disk has a small-letter
    // name, the one the script opens. The description's first line is the length in samples.
    QCOMPARE(started.mid(1), (QStringList{"1", "~CVN0001.TMP", QString::number(count)}));
    // The note appears before the launcher has ended, and the folder goes only after that, so its
    // removal has to be waited for.
    QTRY_VERIFY(runtime.Entries().isEmpty());
    // Nothing but the launcher and its note: the generation itself left no file in the
    // installation directory.
    QCOMPARE(installation.Entries(), (QStringList{"cvnvse.pif", "started.txt"}));
    QVERIFY(!QFile::exists(QDir(startDirectory_).filePath(kDescriptionFileName)));
    // A first run's sample folder is made, so that the engine can write into it.
    QVERIFY(QFileInfo(QString::fromStdString(settings.SampleDirectory())).isDir());
}

void GenerateTest::CancelWritesNothing() {
    ScriptedPlatform messages;
    TempSettings settings;
    TempRuntime runtime;
    StandInInstallation installation;
    EditorState state = StateIn(installation);
    // The Cancel button and the closing of the window must both end as Rejected. Each round has a
    // command of its own, because a dialog that has ended cannot stand for a fresh one.
    for (bool closeBox : {false, true}) {
        GenerateCommand command(messages, state);
        frmGenerate& dialog = command.Dialog();
        QVERIFY(ShowActive(dialog));
        if (closeBox)
            dialog.close();
        else
            QTest::mouseClick(Child<QPushButton>(&dialog, "cmdCancelButton"), Qt::LeftButton);
        command.Finish();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QVERIFY(runtime.Entries().isEmpty());
    QCOMPARE(installation.Entries(), QStringList{"cvnvse.pif"});
}

void GenerateTest::MissingEngine() {
    // The installation folder holds no engine, and the folder beside this program (the build
    // folder, which does) is declined: the message says where it looked and what to change.
    TempSettings settings;
    TempRuntime runtime;
    ScriptedPlatform messages;
    // One answer is scripted, No, to the one question expected.
    messages.yesNo = {false};
    StandInInstallation installation(false);
    EditorState state = StateIn(installation);
    GenerateCommand command(messages, state);
    OkWithLength(command.Dialog(), "1");
    command.Finish();
    QCOMPARE(messages.questions.size(), 1);
    const QString question = messages.questions.front();
    QVERIFY2(question.startsWith("Cannot locate selected program\n"), qPrintable(question));
    QVERIFY(question.contains(installation.Path("cvnvse")));
    QVERIFY(question.contains("InstallationDirectory"));
    QVERIFY(question.contains(QString::fromStdString(SettingsFilePath())));
    QVERIFY(question.contains(QCoreApplication::applicationDirPath()));
    // Declining the offer must leave the setting unset; only accepting it stores a folder.
    QCOMPARE(GetIni(kInstallationDirectoryKey), std::string());
    QVERIFY(runtime.Entries().isEmpty());
    QVERIFY(installation.Entries().isEmpty());

    // The editor's own folder: nothing else to offer, only the message.
    state.InstallDirectory = QCoreApplication::applicationDirPath().toStdString();
    PutIni(kEngineWindowKey, "terminal");
    const QString launcher = QCoreApplication::applicationDirPath() + "/cvnvse.pif";
    // This part needs a build folder without the launcher. Where one is present it would be found,
    // and there would be no message to check.
    if (!QFile::exists(launcher)) {
        GenerateCommand again(messages, state);
        OkWithLength(again.Dialog(), "1");
        again.Finish();
        // With nothing else to offer this is an error message and not a question, and it names the
        // full path of the launcher.
        QCOMPARE(messages.errors.size(), 1);
        QVERIFY(messages.errors.front().contains(launcher));
    }
}

// Accepting the offer stores the editor's own folder in the settings and in the state, and the
// same generation then goes on with the engine found there.
void GenerateTest::EngineBesideTheEditorIsOffered() {
    TempSettings settings;
    TempRuntime runtime;
    ScriptedPlatform messages;
    messages.yesNo = {true};
    StandInInstallation installation(false);
    EditorState state = StateIn(installation);
    state.Cells[1].SampleFileName = "OFFERED.WAV";
    GenerateCommand command(messages, state);
    // Index 1 is samples, so the 100 entered below is the exact count and the size of the result
    // can be worked out.
    Child<QComboBox>(&command.Dialog(), "cboLengthUnits")->setCurrentIndex(1);
    OkWithLength(command.Dialog(), "100");
    command.Finish();
    QCOMPARE(messages.questions.size(), 1);
    const std::string own = QCoreApplication::applicationDirPath().toStdString();
    QCOMPARE(GetIni(kInstallationDirectoryKey), own);
    QCOMPARE(state.InstallDirectory, own);
    // The engine beside the editor renders in the render window.
    frmRender* render = nullptr;
    // The command does not hand out the render window, so it is looked for among the application's
    // top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<frmRender*>(widget)) render = found;
    QVERIFY(render && render->isVisible());
    // The real engine runs here as a separate process, hence the longer limit.
    QTRY_VERIFY_WITH_TIMEOUT(!render->Running(), 30000);
    // A 44-byte WAV header and two bytes for each sample: 44 + 2 × 100 = 244. A missing file has
    // size 0 and fails as well.
    QCOMPARE(QFileInfo(QString::fromStdString(settings.SampleDirectory()) + "/OFFERED.WAV").size(),
             qint64(44 + 2 * 100));
    // The window is closed before the runtime folder is expected to be empty.
    render->close();
    QTRY_VERIFY(runtime.Entries().isEmpty());
    QVERIFY(messages.errors.isEmpty());
}

// The patch has two independent faults, and the message must list both, not stop at the first one.
void GenerateTest::RefusedPatchIsNotWritten() {
    TempSettings settings;
    TempRuntime runtime;
    PutIni(kEngineWindowKey, "terminal");
    ScriptedPlatform messages;
    StandInInstallation installation;
    EditorState state = StateIn(installation);
    state.Cells[1].SampleFileName = "../X.WAV";
    PlaceModule(state.Cells, 6, kFileDump);
    state.Cells[6].SampleFileName = "SOUND.WAV";
    state.Cells[6].InputSource[1] = SourceRef{0, 1};
    // The copy brings the file name with it, which makes the clash. Cells are shown five to a row,
    // counted from 1: cell 6 is [ 2, 2] and cell 7 is [ 2, 3].
    state.Cells[7] = state.Cells[6];
    GenerateCommand command(messages, state);
    OkWithLength(command.Dialog(), "1");
    command.Finish();
    // Every problem, each on a line of its own under the usual message.
    QCOMPARE(
        messages.errors,
        QStringList{"Error during sample generation\n"
                    "Module [ 1, 2] has the sample file name \"../X.WAV\", which holds a \"/\"\n"
                    "Module [ 2, 2] and Module [ 2, 3] write the same sample file \"SOUND.WAV\""});
    // Gives a launcher started by mistake the time to leave its note; an immediate look could miss
    // it.
    QTest::qWait(200);
    QVERIFY(installation.Started().isEmpty());
    QVERIFY(runtime.Entries().isEmpty());
}

void GenerateTest::SampleFolderWithABackslashIsRefused() {
    TempSettings settings;
    TempRuntime runtime;
    PutIni(kEngineWindowKey, "terminal");
    // The engine would read it as a slash and write somewhere else.
    const std::string folder = settings.SampleDirectory() + "\\sub";
    // On Linux a backslash is an ordinary character in a file name, so the file system would
    // accept this folder. The refusal has to come from the editor.
    PutIni(kSampleFileDirectoryKey, folder);
    ScriptedPlatform messages;
    StandInInstallation installation;
    EditorState state = StateIn(installation);
    state.Cells[1].SampleFileName = "TAKE.WAV";
    GenerateCommand command(messages, state);
    OkWithLength(command.Dialog(), "1");
    command.Finish();
    QCOMPARE(messages.errors,
             QStringList{QString::fromStdString(
                 "Error during sample generation\nThe SampleFileDirectory setting \"" + folder +
                 "\" in " + SettingsFilePath() +
                 " holds a backslash, which the engine reads as a slash. Change it.")});
    // As above, time for a launcher started by mistake to show itself.
    QTest::qWait(200);
    QVERIFY(installation.Started().isEmpty());
    QVERIFY(runtime.Entries().isEmpty());
    // A missing sample folder is normally made before generating. The refusal has to come earlier
    // than that, so this one must not exist.
    QVERIFY(!QFileInfo::exists(QString::fromStdString(folder)));
}

void GenerateTest::NothingToWriteIsAskedFirst() {
    TempSettings settings;
    TempRuntime runtime;
    ScriptedPlatform messages;
    StandInInstallation installation;
    EditorState state = StateIn(installation);
    DeleteModule(state.Cells, 1);  // the File dump
    const QString question =
        "WARNING: No File Dump module detected\n\nNothing would be written. Generate anyway?";
    // No: the Generate dialog does not open.
    messages.yesNo = {false};
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            opened = true;
            dialog->close();
        }
    });
    ShowGenerateDialog(messages, nullptr, state);
    QCOMPARE(messages.questions, QStringList{question});
    QVERIFY(!opened);
    // Yes: it opens as usual.
    messages.yesNo = {true};
    // ShowGenerateDialog returns only when the dialog has closed. The callback that closes it
    // therefore has to be queued beforehand, and runs inside the dialog's own event loop; queued
    // afterwards, it would leave the test hanging.
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            opened = dialog->objectName() == "frmGenerate";
            dialog->close();
        }
    });
    ShowGenerateDialog(messages, nullptr, state);
    QVERIFY(opened);
    QVERIFY(runtime.Entries().isEmpty());
    // A patch with a File dump is not asked about.
    messages.questions.clear();
    // Building the state again brings back the File dump that was deleted.
    state = StateIn(installation);
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    ShowGenerateDialog(messages, nullptr, state);
    QVERIFY(messages.questions.isEmpty());
}

// When a process starts with descriptors 0, 1 and 2 closed, the next files and pipes it opens get
// those low numbers, where they can collide with the standard streams set up for a child.
// StartEngine must still give the engine three open descriptors.
void GenerateTest::ClosedStandardDescriptorsReachTheEngineOpen() {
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
    // The test leaves this directory as the current one; cleanup goes back to the old one.
    QVERIFY(QDir::setCurrent(install.path()));

    // The editor started with all three closed.
    int saved[3];
    // All three are duplicated before any is closed. dup takes the lowest free number, so with a
    // single loop the copy of descriptor 1 would land on 0 and be closed or overwritten later.
    for (int fd = 0; fd < 3; ++fd) saved[fd] = dup(fd);
    for (int fd = 0; fd < 3; ++fd) close(fd);
    QProcess process;
    // As the terminal way starts the launcher.
    process.setStandardInputFile(QProcess::nullDevice());
    PlatformServices().StartEngine(process, install.filePath(kEngineLauncherName).toStdString(),
                                   install.path().toStdString());
    // The result is only kept here and checked after the descriptors are back. A failing QVERIFY
    // would return at once, with the test's own output still closed.
    const bool started = process.waitForStarted(5000);
    for (int fd = 0; fd < 3; ++fd) {
        // dup2 puts the original stream back on its old number, and the spare copy is then closed
        // so that it does not leak.
        dup2(saved[fd], fd);
        close(saved[fd]);
    }
    QVERIFY(started);
    // The script renames its finished note, so a file of this name is complete.
    QTRY_VERIFY(QFile::exists(install.filePath("note.txt")));
    QFile note(install.filePath("note.txt"));
    QVERIFY(note.open(QIODevice::ReadOnly));
    // Input at end of input; output and error the editor's pipes, never closed.
    const QStringList seen = QString::fromUtf8(note.readAll()).split('\n');
    // Three lines and the empty piece after the last newline, which this split keeps.
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen[0], QString("/dev/null"));
    for (int fd = 1; fd <= 2; ++fd) QVERIFY2(seen[fd] != "closed", qPrintable(seen.join(' ')));
}

void GenerateTest::TheLauncherClosesItsTerminalWhenItIsStopped() {
    // A stand-in terminal that notes its process id and stays, as a window would.
    QTemporaryDir scratch;
    const QString terminal = scratch.filePath("terminal");
    QFile script(terminal);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // exec replaces the shell with sleep under the same process id, so the id in the file is that
    // of the process that stays and has to be ended.
    script.write("#!/bin/sh\necho $$ > \"$(dirname \"$0\")/terminal.pid\"\nexec sleep 600\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":99");
    env.insert("CORVANE_TERMINAL", terminal);
    // The variables go to the launcher alone, so nothing has to be undone in the test's own
    // environment.
    launcher.setProcessEnvironment(env);
    launcher.setWorkingDirectory(scratch.path());
    launcher.start(LAUNCHER_PATH, {kDescriptionArgument});
    QVERIFY(launcher.waitForStarted());
    QFile pidFile(scratch.filePath("terminal.pid"));
    // The shell creates the file before echo has written to it, so the test waits for content and
    // not just for the file.
    QTRY_VERIFY_WITH_TIMEOUT(pidFile.size() > 0, 10000);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    // toLongLong gives 0 for text that is not a number, which is caught here before the id is used
    // to look in /proc.
    QVERIFY(pid > 0);
    // What the editor's end sends the launcher: its terminal goes with it.
    ::kill(static_cast<pid_t>(launcher.processId()), SIGTERM);
    QVERIFY(launcher.waitForFinished());
    // Gone, or a zombie nobody has reaped yet.
    const auto ended = [pid] {
        QFile stat("/proc/" + QString::number(pid) + "/stat");
        // The entry under /proc vanishes with the process, so failing to open it means the process
        // is gone.
        if (!stat.open(QIODevice::ReadOnly)) return true;
        const QByteArray text = stat.readAll();
        // The state letter follows the command name, which stands in parentheses and may itself
        // hold spaces or parentheses; hence the search for the last one. In "4242 (sleep) S 1" the
        // position two after it gives S, still alive.
        return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
    };
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 10000);
}

void GenerateTest::RealEngineWritesTheSampleThroughTheLauncher() {
    TempSettings settings;
    TempRuntime runtime;
    QTemporaryDir state_home;
    qputenv("XDG_STATE_HOME", state_home.path().toLocal8Bit());
    // Written with a capital here and without one in the other tests; both spellings have to
    // select the launcher.
    PutIni(kEngineWindowKey, "Terminal");
    ScriptedPlatform messages;
    QTemporaryDir install;
    for (const char* file : {CVNVSE_PATH, LAUNCHER_PATH}) {
        // The engine and the launcher go side by side into one folder, as in an installation.
        // QFile::copy carries the permissions over, so both can still be executed.
        const QString name = QFileInfo(QString(file)).fileName();
        QVERIFY(QFile::copy(file, install.filePath(name)));
    }
    // The installation folder may be read-only, as a system-wide one is.
    QVERIFY(QFile::setPermissions(install.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Without a terminal the launcher runs the engine with its console in a log.
    qputenv("CORVANE_TERMINAL", "none");
    EditorState state;
    state.InstallDirectory = install.path().toStdString();
    PlaceModule(state.Cells, 0, kOscillator);
    PlaceModule(state.Cells, 1, kFileDump);
    state.Cells[1].InputSource[1] = SourceRef{0, 1};
    state.Cells[1].SampleFileName = "TAKE.WAV";
    GenerateCommand command(messages, state);
    Child<QComboBox>(&command.Dialog(), "cboLengthUnits")->setCurrentIndex(1);
    OkWithLength(command.Dialog(), "4410");
    command.Finish();
    QVERIFY(messages.errors.empty());
    const QString sample = QString::fromStdString(settings.SampleDirectory()) + "/TAKE.WAV";
    // The launcher and the engine run outside this process, so the file is polled until it has its
    // full size, 44 + 2 × 4410 = 8864 bytes. Until it exists the size reads as 0.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(sample).size(), qint64(44 + 2 * 4410), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(runtime.Entries().isEmpty(), 30000);
    // Text in the log shows that the console output went there, the way taken when there is no
    // terminal.
    QTRY_VERIFY(QFileInfo(state_home.filePath("corvane/cvnvse.log")).size() > 0);
    // Write permission is needed again so that QTemporaryDir can delete the files in the folder.
    QFile::setPermissions(install.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qunsetenv("XDG_STATE_HOME");
}

// Supplies main with the application object that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(GenerateTest)
#include "generate_test.moc"

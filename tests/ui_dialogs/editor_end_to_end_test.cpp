// The whole editor on a real X server: place an oscillator and a File dump, connect them,
// generate two seconds, and find the WAV file that the real engine wrote.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "editor/dialogs/dialogs.h"
#include "editor/model/settings.h"
#include "ui_testing.h"

using namespace corvane;

class EditorEndToEndTest : public QObject {
    Q_OBJECT

  private slots:
    void GeneratesTwoSeconds();
};

void EditorEndToEndTest::GeneratesTwoSeconds() {
    ScratchFolder scratch;  // current directory at start-up: the installation directory
    for (const char* file : {CVNVSE_PATH, LAUNCHER_PATH})
        QVERIFY(QFile::copy(file, scratch.File(QFileInfo(QString(file)).fileName())));
    qputenv("CORVANE_TERMINAL", "none");

    ScriptedPlatform services;
    EditorHooks hooks;
    hooks.Generate = [&services](QWidget* parent, EditorState& state) {
        ShowGenerateDialog(services, parent, state);
    };
    std::unique_ptr<MainWindow> window = StartedWindow(services, hooks);

    services.onPopup = ChooseItem("mnuNewSelectModuleType10");
    ClickCell(*window, 0);
    services.onPopup = ChooseItem("mnuNewSelectModuleType160");
    ClickCell(*window, 1);
    QCOMPARE(int(window->State().Cells[1].TypeCode), int(kFileDump));
    // The connection dialog offers the oscillator's main output and the free Audio input.
    services.onDialog = [](QDialog&) { return int(QDialog::Accepted); };
    window->DropOnCell(0, 1);
    QVERIFY(window->State().Cells[1].InputSource[1] == (SourceRef{0, 1}));

    bool filled = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog && dialog->objectName() == "frmGenerate");
        dialog->findChild<QLineEdit*>("txtSampleLength")->setText("2");
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOKButton"), Qt::LeftButton);
        filled = true;
    });
    window->findChild<QAction*>("mnuGenerateStart")->trigger();
    QVERIFY(filled);
    QVERIFY2(services.errors.isEmpty(), qPrintable(services.errors.join('\n')));

    const QString sample = QString::fromStdString(GetIni(kSampleFileDirectoryKey)) + "/SOUND.WAV";
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(sample).size(), qint64(44 + 2 * 88200), 60000);
    QFile wave(sample);
    QVERIFY(wave.open(QIODevice::ReadOnly));
    QCOMPARE(wave.read(4), QByteArray("RIFF"));
}

QTEST_MAIN(EditorEndToEndTest)
#include "editor_end_to_end_test.moc"

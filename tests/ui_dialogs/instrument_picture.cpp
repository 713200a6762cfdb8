// Draws the README's picture of the Export instrument window: the window exporting a project
// (offscreen, into a scratch folder) and grabbed once the report is in.
// Usage: instrument_picture PROJECT.CVN OUT.png
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdio>

#include "editor/dialogs/instrument.h"
#include "editor/model/editor_state.h"
#include "editor/model/project_file.h"
#include "editor/platform/platform_services.h"

int main(int argc, char** argv) {
    using namespace corvane;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: instrument_picture PROJECT.CVN OUT.png\n");
        return 64;
    }
    EditorState state;
    if (ReadProjectFile(argv[1], state.Cells) != FileResult::Done) return 65;
    state.CurrentFile = argv[1];
    QTemporaryDir scratch;
    PlatformServices platform;
    frmInstrument window(platform, state, -1);
    window.show();
    window.findChild<QLineEdit*>("txtFolder")->setText("~/Music/Corvane/SOFT_SAW");
    auto choose = [&](const char* name, int data) {
        auto* list = window.findChild<QComboBox*>(name);
        list->setCurrentIndex(list->findData(data));
    };
    choose("cboLowKey", 36);
    choose("cboHighKey", 72);
    choose("cboStep", 9);
    window.findChild<QLineEdit*>("txtLength")->setText("0.1");
    // Shown as the user would type it, written into the scratch folder.
    const QString shown = window.findChild<QLineEdit*>("txtFolder")->text();
    window.findChild<QLineEdit*>("txtFolder")->setText(scratch.path() + "/SOFT_SAW");
    QSignalSpy ended(&window, &frmInstrument::Ended);
    if (!window.Export() || !ended.wait(60000)) return 1;
    window.findChild<QLineEdit*>("txtFolder")->setText(shown);
    auto* result = window.findChild<QLabel*>("lblResult");
    result->setText(result->text().replace(scratch.path() + "/SOFT_SAW", shown));
    window.resize(860, window.sizeHint().height());
    app.processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}

// What the dialog tests share: settings and controls by name.
#include "testing.h"

#include <fstream>

#include "settings.h"

namespace corvane::testing {

TempSettings::TempSettings() {
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    PutIni(kSampleFileDirectoryKey, samples_.path().toStdString());
}

std::string TempSettings::SampleDirectory() const {
    return samples_.path().toStdString();
}

void TempSettings::MakeSampleFile(const std::string& name) const {
    std::ofstream(SampleDirectory() + "/" + name) << "";
}

bool ShowActive(QWidget& dialog) {
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

}  // namespace corvane::testing

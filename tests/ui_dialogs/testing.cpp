// What the dialog tests share: recorded message boxes, settings, controls by name.
#include "testing.h"

#include <fstream>

#include "dialog_services.h"
#include "settings.h"

namespace corvane::testing {

MessageRecorder::MessageRecorder() {
    DialogServices& services = TheDialogServices();
    services.ShowError = [this](QWidget*, const std::string& text) { Errors.push_back(text); };
    services.ShowInformation = [this](QWidget*, const std::string& text) {
        Informations.push_back(text);
        if (OnInformation) OnInformation();
    };
    services.ShowHelpTopic = [this](QWidget*, int topic) { HelpTopics.push_back(topic); };
}

MessageRecorder::~MessageRecorder() {
    DialogServices& services = TheDialogServices();
    services.ShowError = [](QWidget*, const std::string&) {};
    services.ShowInformation = [](QWidget*, const std::string&) {};
    services.ShowHelpTopic = nullptr;
}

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

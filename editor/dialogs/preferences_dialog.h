// The Preferences dialog: the folders, how the engine runs, the player, the preview's sound
// output and the splash, written to the settings file on OK.
#pragma once

#include <QDialog>

#include "editor/model/preferences.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace corvane {

class PlatformServices;

class frmPreferences : public QDialog {
    Q_OBJECT

  public:
    explicit frmPreferences(PlatformServices& services, QWidget* parent = nullptr);

    // Puts the keyboard in the sample folder's box, for a window that says that folder is at
    // fault.
    void FocusSampleFolder();
    // What the dialog shows now.
    Preferences Shown() const;

  private:
    void OkCommand();
    void ChooseFolder(QLineEdit& box, const QString& title);

    PlatformServices& services_;
    QLineEdit* txtSampleFolder_;
    QLineEdit* txtInstallFolder_;
    QComboBox* cboEngineWindow_;
    QComboBox* cboPlayer_;
    QComboBox* cboAudioDevice_;
    QCheckBox* chkSplashWaits_;
};

}  // namespace corvane

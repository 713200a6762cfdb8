// The "Make connection" dialog: which output of the dragged module feeds which free input of
// the module it was dropped on. It changes nothing; the main window makes the connection.
#pragma once

#include <QDialog>

#include "editor/model/editor_state.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace corvane {

class PlatformServices;
class ResourceWindow;

class ConnectDialog : public QDialog {
    Q_OBJECT

  public:
    ConnectDialog(PlatformServices& services, const ResourceWindow& resources, const Patch& cells,
                  int source, int destination, QWidget* parent = nullptr);

    // The output and input chosen (1-based), 0 when none is selected.
    int SelectedOutput() const;
    int SelectedInput() const;

  private:
    QButtonGroup* outputs_ = nullptr;
    QButtonGroup* inputs_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace corvane

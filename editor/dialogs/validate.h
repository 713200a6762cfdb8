// The validation report window: the patch's possible problems, read-only.
#pragma once

#include <QDialog>

#include "editor/model/patch.h"

namespace corvane {

class PlatformServices;
class frmValidate : public QDialog {
    Q_OBJECT

  public:
    frmValidate(PlatformServices& services, const Patch& cells, QWidget* parent = nullptr);
};

}  // namespace corvane

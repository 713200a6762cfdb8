// The validation report window: the patch's possible problems, read-only.
#pragma once

#include <QDialog>

#include "patch.h"

namespace corvane {

class frmValidate : public QDialog {
    Q_OBJECT

  public:
    frmValidate(const Patch& cells, QWidget* parent = nullptr);
};

}  // namespace corvane

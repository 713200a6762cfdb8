// The validation report window: the patch's possible problems, read-only.
#include "editor/dialogs/validate.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "editor/dialogs/forms.h"
#include "editor/model/validation.h"
#include "editor/platform/platform_services.h"

namespace corvane {

frmValidate::frmValidate(PlatformServices& services, const Patch& cells, QWidget* parent)
    : QDialog(parent) {
    BusyPointer busy(services);
    setObjectName("frmValidate");
    setWindowTitle("Validation report");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(Px(7335), Px(3120));

    auto* heading = new QLabel("The following possible problems have been detected:", this);
    heading->setObjectName("Label1");
    // As wide as its text needs in this font (the designed width cut it off), within the window.
    QRect headingArea = TwipsRect(120, 120, 4695, 255);
    headingArea.setWidth(std::min(std::max(headingArea.width(), heading->sizeHint().width()),
                                  Px(7335) - 2 * headingArea.left()));
    headingArea.setHeight(std::max(headingArea.height(), heading->sizeHint().height()));
    heading->setGeometry(headingArea);
    auto* report = new QPlainTextEdit(this);
    report->setObjectName("txtValidationWarnings");
    report->setGeometry(TwipsRect(120, 360, 7095, 2175));
    report->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Both scroll bars, each shown when the report needs it.
    report->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    report->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    report->setReadOnly(true);
    report->setAccessibleName(QStringLiteral("Possible problems"));
    report->setAccessibleDescription(
        QStringLiteral("The validation report, one problem a line, read-only"));
    // Read-only, yet the text can still be selected and copied, by mouse or keyboard.
    report->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QString text = QString::fromStdString(ValidationReport(cells));
    text.replace("\r\n", "\n");
    report->setPlainText(text);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("cmdOKButton");
    ok->setGeometry(TwipsRect(2160, 2640, 975, 375));
    ok->setDefault(true);
    auto* help = new QPushButton("Help", this);
    help->setObjectName("cmdHelpButton");
    help->setGeometry(TwipsRect(4080, 2640, 975, 375));
    help->setAutoDefault(false);
    // ESC closes the window as OK does (the dialog's reject).
    connect(ok, &QPushButton::clicked, this, &frmValidate::accept);
    connect(help, &QPushButton::clicked, this,
            [&services] { services.ShowHelp(HelpContext::Validate); });
    CenterForm(*this);
    report->setFocus();
}

}  // namespace corvane

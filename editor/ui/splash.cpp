// The splash window shown once at start-up, and the texts it shares with the About window.
#include "editor/ui/splash.h"

#include <QLabel>
#include <QPushButton>

#include "editor/dialogs/forms.h"
#include "editor/platform/platform_services.h"
#include "editor/ui/resource.h"

namespace corvane {

// Builds the start-up window from fixed positions: a heading with logo, three rules, the notice,
// the credits and a row of buttons. The two helpers take any window, which lets others share the
// same heading and rules. The constructor fixes the size and colours first, then adds the
// children, which the window owns, and centres itself last. Continue accepts the dialog, while the
// other two buttons open a help topic and leave it open.
const char* const kLegalNotice =
    "Corvane is free to use, to copy and to give to others, as long as it is passed on whole "
    "and unchanged, with its help file, and nothing is charged for it beyond the cost of the "
    "copy. It comes with no warranty of any kind: you use it at your own risk. The sounds you "
    "make with it are yours.";
const char* const kCredits = "Written in C++ with the Qt toolkit.";

void AddTitleHeading(QWidget& window, const QPixmap& logo, double pointSize, QPoint logoAt) {
    auto* title = new QLabel(QStringLiteral("Corvane"), &window);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont font = title->font();
    font.setPointSizeF(pointSize);
    font.setBold(true);
    title->setFont(font);
    title->move(8, 0);
    // A label is not resized when its font changes, so this must follow setFont or the large title
    // would be cut off.
    title->adjustSize();
    auto* picture = new QLabel(&window);
    picture->setObjectName(QStringLiteral("imgLogo"));
    picture->setPixmap(logo);
    // The frame is 32 by 32, the logical size at which ResourceWindow draws its logo; a larger
    // picture would be clipped.
    picture->setGeometry(logoAt.x(), logoAt.y(), 32, 32);
}

QWidget* AddRule(QWidget& window, const char* name, int x0, int x1, int y, int height) {
    auto* rule = new QWidget(&window);
    rule->setObjectName(QString::fromLatin1(name));
    // A plain QWidget paints no background of its own, so without this the rule would be
    // invisible.
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    // Black, or under a dark desktop theme the colour of its text.
    palette.setColor(QPalette::Window,
                     DarkTheme() ? window.palette().color(QPalette::WindowText) : Qt::black);
    rule->setPalette(palette);
    // x1 is exclusive: from 0 to width() covers the window edge to edge.
    rule->setGeometry(x0, y, x1 - x0, height);
    return rule;
}

SplashWindow::SplashWindow(PlatformServices& services, const ResourceWindow& resources,
                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QString());
    setFixedSize(Px(5400), Px(3720));
    // White with black text, unless the desktop is dark: then in the theme's own colours.
    if (!DarkTheme()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        setPalette(palette);
    }
    setAutoFillBackground(true);

    AddTitleHeading(*this, resources.Logo(), 29.25, QPoint(Px(4815), Px(105)));
    for (auto [name, y] : {std::pair{"Line1", 720}, {"Line2", 2400}, {"Line3", 3135}})
        AddRule(*this, name, 0, width(), Px(y), 4);

    auto* notice = new QLabel(QString::fromLatin1(kLegalNotice), this);
    notice->setObjectName(QStringLiteral("lblNotice"));
    QFont noticeFont = notice->font();
    noticeFont.setPointSizeF(9.75);
    notice->setFont(noticeFont);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice->setGeometry(TwipsRect(120, 840, 5175, 1455));
    auto* credits = new QLabel(QString::fromLatin1(kCredits), this);
    credits->setObjectName(QStringLiteral("lblCredits"));
    // The credits sit between Line2 and Line3. Starting 8 pixels below the top of the 4-pixel
    // Line2 leaves a gap of 4, and taking 10 off the height ends the label 2 pixels above Line3.
    credits->setGeometry(Px(120), Px(2400) + 8, Px(5175), Px(3135) - Px(2400) - 10);

    const struct {
        const char* name;
        const char* caption;
        int left;
    } buttons[] = {{"cmdOK", "Continue", 120},
                   {"cmdAbout", "Information", 1920},
                   {"cmdOrdering", "Ordering", 3720}};
    // Each button is 1575 wide and they start 1800 apart, which leaves 225 between neighbours.
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setGeometry(TwipsRect(b.left, 3240, 1575, 375));
        // Push buttons in a dialog are auto-default at first, so a focused one would take Enter.
        // With this off, Enter stays with Continue.
        button->setAutoDefault(false);
        if (QLatin1String(b.name) == QLatin1String("cmdOK")) {
            button->setDefault(true);
            connect(button, &QPushButton::clicked, this, &QDialog::accept);
        } else {
            const HelpContext topic = QLatin1String(b.name) == QLatin1String("cmdAbout")
                                          ? HelpContext::AboutCorvane
                                          : HelpContext::Ordering;
            // The lambda holds services by reference, so that object must outlive the window;
            // topic is copied because it ends with the loop pass.
            connect(button, &QPushButton::clicked, this,
                    [&services, topic] { services.ShowHelp(topic); });
        }
    }
    CenterForm(*this);
}

}  // namespace corvane

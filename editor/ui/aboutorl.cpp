// The About window, and the facts about the running system that it reports.
#include "editor/ui/aboutorl.h"

#include <unistd.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <limits>

#include "editor/dialogs/forms.h"
#include "editor/ui/resource.h"
#include "editor/ui/splash.h"

namespace corvane {
namespace {

// MemAvailable of /proc/meminfo, in bytes; the free physical pages when it cannot be read.
std::uint64_t AvailableMemory() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!meminfo.atEnd()) {
            const QByteArray line = meminfo.readLine();
            if (!line.startsWith("MemAvailable:")) continue;
            bool ok = false;
            const std::uint64_t kb = line.mid(13).trimmed().split(' ').value(0).toULongLong(&ok);
            if (ok) return kb * 1024;
        }
    }
    // Used when no figure came from the loop above. sysconf answers -1 for a value it cannot give,
    // so both results must be positive before they are multiplied, and 0 bytes stands for
    // "unknown". Widening each factor first keeps the product from overflowing a 32-bit long:
    // 1,000,000 pages of 4096 bytes make 4,096,000,000.
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : 0;
}

// Position and width are in twips, converted by TwipsRect. A null name leaves the label without an
// object name, as the plain captions are. The parent owns the label, so callers may drop the
// pointer.
QLabel* Text(QWidget* parent, const char* name, const QString& text, int left, int top,
             int width = 2000) {
    auto* label = new QLabel(text, parent);
    if (name) label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(TwipsRect(left, top, width, 255));
    return label;
}

}  // namespace

// FreeBytes is measured at the call, while the other two facts are settled when the program is
// built. The result is a snapshot that does not follow later changes in memory.
SystemFacts ReadSystemFacts() {
    SystemFacts facts;
    facts.EnhancedMode = true;
    facts.Coprocessor = std::numeric_limits<double>::is_iec559;
    facts.FreeBytes = AvailableMemory();
    return facts;
}

// ReadSystemFacts always sets EnhancedMode, so "Standard Mode" appears just for facts filled in
// another way, such as a default SystemFacts.
QString ModeText(const SystemFacts& facts) {
    return facts.EnhancedMode ? QStringLiteral("386 Enhanced Mode")
                              : QStringLiteral("Standard Mode");
}

QString CoprocessorText(const SystemFacts& facts) {
    return facts.Coprocessor ? QStringLiteral("Present") : QStringLiteral("None");
}

// The division drops any part of a Kb: 1,264,000 bytes give " 1234 Kb", and anything below 1024
// gives " 0 Kb".
QString FreeMemoryText(const SystemFacts& facts) {
    // A blank stands where a sign would be, as for every number the editor shows.
    return QStringLiteral(" %1 Kb").arg(facts.FreeBytes / 1024);
}

AboutWindow::AboutWindow(const ResourceWindow& resources, const SystemFacts& facts, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmAboutOrla"));
    setWindowTitle(QStringLiteral("About Corvane"));
    setFixedSize(Px(4800), Px(3375) + 8);
    setFont(SmallFont());

    AddTitleHeading(*this, resources.Logo(), 24, QPoint(Px(4200), Px(60)));
    AddRule(*this, "Line1", Px(120), Px(4680), Px(600), 2);
    AddRule(*this, "Line4", Px(120), Px(4680), Px(1920), 2);
    AddRule(*this, "Line3", Px(120), Px(4680), Px(2520), 2);

    auto* notice = new QLabel(QString::fromLatin1(kLegalNotice), this);
    notice->setObjectName(QStringLiteral("lblNotice"));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Fits between the rules at 600 and 1920 twips: the top lies 6 pixels below the first, and
    // taking 10 off the height ends the label 4 pixels above the second. Moving either rule means
    // changing this line too.
    notice->setGeometry(Px(120), Px(600) + 6, Px(4560), Px(1920) - Px(600) - 10);
    Text(this, "lblCredits", QString::fromLatin1(kCredits), 120, 2040, 4560);

    // CORVANE_VERSION has to be a string literal, since it is joined to the text at compile time.
    Text(this, "lblVersion", QStringLiteral("Version " CORVANE_VERSION), 120, 2280, 3495);
    Text(this, "WinExecMode", ModeText(facts), 120, 2640, 3495);
    Text(this, nullptr, QStringLiteral("Free memory:"), 120, 2880);
    QLabel* freeMemory = Text(this, "lblFreeMemory", FreeMemoryText(facts), 2160, 2880, 1500);
    Text(this, nullptr, QStringLiteral("Maths co-processor:"), 120, 3120);
    Text(this, "lblMathsCopro", CoprocessorText(facts), 2160, 3120, 1500);
    // The free memory's leading blank stands where a sign would be; drawn as a blank, it would
    // push the number out of the value column that "Present" starts.
    freeMemory->move(freeMemory->x() - freeMemory->fontMetrics().horizontalAdvance(' '),
                     freeMemory->y());

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("AboutOK"));
    ok->setGeometry(TwipsRect(3720, 2880, 975, 375));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    CenterForm(*this);
}

}  // namespace corvane

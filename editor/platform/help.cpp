// The editor's help: a help file of topics numbered by context, and the window that shows them.
#include "editor/platform/help.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace corvane {
namespace {

// Reads a help file into numbered topics and shows them in a single window shared by the whole
// editor. SetHelpFile only stores the path; the Show functions go through Window(), which creates
// the window on first use, loads the file when the path has changed, and brings the window to the
// front. Inside it, buttons, keywords and links lead to ShowTopic, which looks the number up among
// the parsed topics. CloseHelp destroys the window and forgets what was loaded, so the next
// request starts afresh.
QString g_helpFile;
HelpWindow* g_window = nullptr;
QString g_loadedFile;

// The item data that holds a keyword's topic number, so a row can be opened without searching by
// its text.
constexpr int kKeywordRole = Qt::UserRole;

const char* const kHowToHtml = R"(<h1>How to use help</h1>
<p>The help window shows one topic at a time. Underlined words are links: click one to go to
the topic it names. <b>Back</b> returns to the topic you came from, and <b>Contents</b> goes to
the list of all topics.</p>
<p>To look something up, type the start of a word into the box at the top left. The list below
it shows the keywords that begin with what you typed; double-click a keyword, or select it and
press RETURN, to read its topic. Escape closes the help window.</p>
<p>The <b>Help</b> buttons of the editor's dialogs open the topic of that dialog. The help
window stays open beside the editor until you close it.</p>)";

}  // namespace

// Splits the text at its marker comments. One reading "topic 12 | Filter | cut-off; resonance"
// opens topic 12, titled Filter, with two keywords, and its body runs to the next marker. Text
// before the first marker is dropped, and a repeated number replaces the earlier topic.
std::map<int, HelpTopic> ParseHelpFile(const QString& text) {
    // MultilineOption lets a marker begin at any line, not just at the start of the text. The
    // keywords must stay on one line, as the dot does not match a line break.
    static const QRegularExpression marker(
        QStringLiteral(R"(^<!--\s*topic\s+(\d+)\s*\|([^|]*)\|(.*?)-->\s*$)"),
        QRegularExpression::MultilineOption);
    std::map<int, HelpTopic> topics;
    auto matches = marker.globalMatch(text);
    int context = -1;
    qsizetype bodyStart = 0;
    HelpTopic pending;
    // A topic's end is known only once the next marker is found, so this stores the previous
    // topic. The context of -1 makes the call at the first marker do nothing.
    auto finish = [&](qsizetype end) {
        if (context < 0) return;
        pending.Html = text.mid(bodyStart, end - bodyStart).trimmed();
        topics[context] = pending;
    };
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        finish(match.capturedStart());
        context = match.captured(1).toInt();
        pending = HelpTopic{};
        pending.Title = match.captured(2).trimmed();
        for (const QString& keyword : match.captured(3).split(QLatin1Char(';')))
            if (!keyword.trimmed().isEmpty()) pending.Keywords << keyword.trimmed();
        bodyStart = match.capturedEnd();
    }
    // No marker follows the last topic; without this call it would be lost.
    finish(text.size());
    return topics;
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Corvane Help"));
    resize(640, 460);
    // The application's icon, which the desktop shows for every window of the editor.
    setWindowIcon(QApplication::windowIcon());

    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    contents->setObjectName(QStringLiteral("cmdHelpContents"));
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    back->setObjectName(QStringLiteral("cmdHelpBack"));
    auto* howTo = new QPushButton(QStringLiteral("&How to Use Help"), this);
    howTo->setObjectName(QStringLiteral("cmdHelpHowto"));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("txtHelpSearch"));
    search_->setPlaceholderText(QStringLiteral("Type a word to find"));
    index_ = new QListWidget(this);
    index_->setObjectName(QStringLiteral("lstHelpKeywords"));
    page_ = new QTextBrowser(this);
    page_->setObjectName(QStringLiteral("txtHelpTopic"));
    // Clicked links are then only reported through anchorClicked, and OpenLink decides what they
    // do.
    page_->setOpenLinks(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(howTo);
    buttons->addStretch();
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("&Search for:"), this));
    side->addWidget(search_);
    side->addWidget(index_, 1);
    noMatch_ = new QLabel(this);
    noMatch_->setObjectName(QStringLiteral("lblHelpNoMatch"));
    noMatch_->setWordWrap(true);
    noMatch_->hide();
    side->addWidget(noMatch_);
    auto* body = new QHBoxLayout;
    body->addLayout(side, 1);
    body->addWidget(page_, 3);
    auto* all = new QVBoxLayout(this);
    all->addLayout(buttons);
    all->addLayout(body, 1);
    // Gives the label's Alt+S to the search box. The label must remain the first item of this
    // layout.
    qobject_cast<QLabel*>(side->itemAt(0)->widget())->setBuddy(search_);

    connect(contents, &QPushButton::clicked, this, [this] { ShowTopic(0); });
    connect(back, &QPushButton::clicked, page_, &QTextBrowser::backward);
    connect(howTo, &QPushButton::clicked, this, &HelpWindow::ShowHowTo);
    connect(search_, &QLineEdit::textChanged, this, &HelpWindow::FillKeywords);
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        // Opens the first match, the row that FillKeywords makes current.
        if (index_->count() > 0) ShowTopic(index_->item(0)->data(kKeywordRole).toInt());
    });
    connect(index_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ShowTopic(item->data(kKeywordRole).toInt()); });
    connect(page_, &QTextBrowser::anchorClicked, this, &HelpWindow::OpenLink);
    // Escape closes the window from any of its controls, as it closes a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

// Replaces all topics and keywords, even when the file cannot be opened: the old ones are gone by
// then, and the page says why. Returns whether the file was opened, not whether it held topics.
bool HelpWindow::Load(const QString& path) {
    path_ = path;
    topics_.clear();
    keywords_.clear();
    QFile file(path);
    const bool read = file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (read) topics_ = ParseHelpFile(QString::fromUtf8(file.readAll()));
    for (const auto& [context, topic] : topics_)
        for (const QString& keyword : topic.Keywords) keywords_.emplace(keyword, context);
    // Rebuilt with the text still in the search box, so a reload keeps the user's filter.
    FillKeywords(search_->text());
    if (!read)
        ShowPage(
            QStringLiteral("<p>The help file %1 cannot be opened.</p>").arg(path.toHtmlEscaped()),
            -1);
    return read;
}

QStringList HelpWindow::Keywords() const {
    QStringList all;
    for (int row = 0; row < index_->count(); ++row) all << index_->item(row)->text();
    return all;
}

// Lists the keywords that begin with the filter, ignoring case and outer blanks; an empty filter
// lists them all. Relies on each keyword's number being in topics_, which Load ensures by filling
// both together.
void HelpWindow::FillKeywords(const QString& filter) {
    index_->clear();
    for (const auto& [keyword, context] : keywords_) {
        if (!keyword.startsWith(filter.trimmed(), Qt::CaseInsensitive)) continue;
        auto* item = new QListWidgetItem(keyword, index_);
        item->setData(kKeywordRole, context);
        item->setToolTip(topics_.at(context).Title);
    }
    if (index_->count() > 0) index_->setCurrentRow(0);
    // An empty list alone would look like a help file without an index.
    noMatch_->setText(QStringLiteral("No keyword begins with \"%1\".").arg(filter.trimmed()));
    // Stays hidden when no keywords were loaded, where blaming the typed text would mislead.
    noMatch_->setVisible(index_->count() == 0 && !keywords_.empty());
}

void HelpWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (placed_) return;
    // Set before the work, so later shows keep the place and size the user gave the window.
    placed_ = true;
    // Within the screen it opens on, frame and all, whatever its size was meant to be.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QMargins frame(0, 32, 0, 8);  // a typical title bar and border, before it is known
    QSize size = this->size().boundedTo(available.size().shrunkBy(frame));
    // The minimum size may use up the room left for the frame, but not exceed the screen.
    size = size.expandedTo(minimumSizeHint().boundedTo(available.size()));
    resize(size);
    // Centred with the frame counted in: 640 x 460 is placed as 640 x 500.
    QRect placed(QPoint(), size.grownBy(frame));
    placed.moveCenter(available.center());
    move(placed.topLeft() + QPoint(0, frame.top()));
}

// A context of -1 marks a page that is not a topic of the file, such as an error message.
void HelpWindow::ShowPage(const QString& html, int context) {
    current_ = context;
    page_->setHtml(html);
}

void HelpWindow::ShowTopic(int context) {
    auto topic = topics_.find(context);
    if (topic == topics_.end()) {
        // With no topics and no file, the page keeps the message from Load that the file cannot be
        // opened, which explains more than a missing topic number.
        if (!topics_.empty() || QFile::exists(path_))
            ShowPage(QStringLiteral("<p>There is no help topic %1 in %2.</p>")
                         .arg(context)
                         .arg(path_.toHtmlEscaped()),
                     -1);
        return;
    }
    setWindowTitle(QStringLiteral("Corvane Help - ") + topic->second.Title);
    ShowPage(topic->second.Html, context);
}

void HelpWindow::ShowSearch() {
    // Clearing the text also refills the list with every keyword, through textChanged.
    search_->clear();
    search_->setFocus();
}

void HelpWindow::ShowHowTo() {
    setWindowTitle(QStringLiteral("Corvane Help - How to use help"));
    ShowPage(QString::fromLatin1(kHowToHtml), -1);
}

void HelpWindow::OpenLink(const QUrl& link) {
    // "topic:12" has the path "12" and opens topic 12. A path that is not a number gives 0, the
    // contents, and links of other schemes do nothing.
    if (link.scheme() == QLatin1String("topic")) ShowTopic(link.path().toInt());
}

void SetHelpFile(const QString& path) {
    g_helpFile = path;
}

QString HelpFile() {
    return g_helpFile;
}

namespace {

HelpWindow& Window() {
    if (!g_window) g_window = new HelpWindow;
    // The path is recorded even when loading fails, so a bad file is not read again until the path
    // changes or CloseHelp runs. An empty path is tried each time.
    if (g_loadedFile != g_helpFile || g_loadedFile.isEmpty()) {
        g_window->Load(g_helpFile);
        g_loadedFile = g_helpFile;
    }
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return *g_window;
}

}  // namespace

void ShowHelpTopic(int n) {
    Window().ShowTopic(n);
}

void ShowHelpSearch() {
    Window().ShowSearch();
}

void ShowHelpOnHelp() {
    Window().ShowHowTo();
}

HelpWindow* OpenHelpWindow() {
    // Null before the first use and after CloseHelp. Escape merely hides the window, so a pointer
    // here does not mean it is visible.
    return g_window;
}

void CloseHelp() {
    delete g_window;
    g_window = nullptr;
    // Without this, a new window for the same path would skip Load and stay empty.
    g_loadedFile.clear();
}

}  // namespace corvane

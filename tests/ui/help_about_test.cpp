// The help file and window, the splash window and the About window.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

#include "editor/platform/help.h"
#include "editor/ui/aboutorl.h"
#include "editor/ui/resource.h"
#include "editor/ui/splash.h"
#include "ui_testing.h"

using namespace corvane;

// Drives the help file parser, the help window, the splash window and the About window through
// their real widgets, which are found by object name. SetHelpFile chooses the file, ShowHelpTopic
// or ShowHelpSearch opens the window, and OpenHelpWindow then hands back the one that is open. The
// tests on the shipped help text take its path from the environment variable CORVANE_HELP_SOURCE.
class HelpAboutTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this after each test, also when a check failed, so a help window left open does
    // not reach the next test.
    void cleanup() { CloseHelp(); }

    void helpFileIsSplitIntoNumberedTopics() {
        // The first comment carries no topic number and must not open a topic. The other two do,
        // so two topics are expected, found by their numbers 0 and 34 and not by position.
        const QString text = QStringLiteral(
            "<html><!-- not a topic -->\n"
            "<!-- topic 0 | Contents | contents; index -->\n<h1>All</h1>\n"
            "<!-- topic 34 | Making connections | connection;dragging -->\n"
            "<p>Drag <a href=\"topic:0\">here</a>.</p>\n");
        const auto topics = ParseHelpFile(text);
        QCOMPARE(topics.size(), size_t(2));
        QCOMPARE(topics.at(0).Title, QStringLiteral("Contents"));
        // Keywords are split at the semicolon and the blank after it is dropped: "contents; index"
        // gives "contents" and "index".
        QCOMPARE(topics.at(0).Keywords, (QStringList{"contents", "index"}));
        // An exact match, so neither the line ends around the heading nor the next topic's marker
        // may end up in the text.
        QCOMPARE(topics.at(0).Html, QStringLiteral("<h1>All</h1>"));
        QCOMPARE(topics.at(34).Keywords, (QStringList{"connection", "dragging"}));
        QVERIFY(topics.at(34).Html.contains(QStringLiteral("topic:0")));
    }

    void shippedHelpFileHasEveryTopicTheEditorCalls() {
        QFile file(qEnvironmentVariable("CORVANE_HELP_SOURCE"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const auto topics = ParseHelpFile(QString::fromUtf8(file.readAll()));
        // The Parts' topics, then the preview, the scope, undo, recent files, the keyboard,
        // the render window and the Preferences.
        for (int context : {0, 1, 5, 7, 16, 31, 32, 34, 41, 49, 60, 61, 62, 63, 64, 65, 66, 67}) {
            // A failed check returns from the test, so at() below is reached only for a topic that
            // exists, and the message names the missing number.
            QVERIFY2(topics.count(context), qPrintable(QString::number(context)));
            QVERIFY(!topics.at(context).Keywords.isEmpty());
            QVERIFY(topics.at(context).Html.size() > 200);
        }
        // Every link leads to a topic that exists.
        static const QRegularExpression link(QStringLiteral("href=\"topic:(\\d+)\""));
        // The inner loop has no step of its own: next() in the body both takes the match and moves
        // on. captured(1) is the number alone, so href="topic:34" asks for topic 34.
        for (const auto& [context, topic] : topics)
            for (auto match = link.globalMatch(topic.Html); match.hasNext();)
                QVERIFY2(topics.count(match.next().captured(1).toInt()),
                         qPrintable(QStringLiteral("link in topic %1").arg(context)));
    }

    void helpWindowSearchesKeywordsByTheirStart() {
        SetHelpFile(qEnvironmentVariable("CORVANE_HELP_SOURCE"));
        ShowHelpSearch();
        HelpWindow* help = OpenHelpWindow();
        QVERIFY(help);
        auto* search = help->findChild<QLineEdit*>(QStringLiteral("txtHelpSearch"));
        QTest::keyClicks(search, QStringLiteral("conn"));
        const QStringList found = help->Keywords();
        // Without this check the loop below would pass on an empty list.
        QVERIFY(!found.isEmpty());
        for (const QString& keyword : found)
            QVERIFY2(keyword.startsWith(QStringLiteral("conn"), Qt::CaseInsensitive),
                     qPrintable(keyword));
        QTest::keyClick(search, Qt::Key_Return);
        // CurrentTopic is -1 when no topic is shown, as with a missing help file, so zero or more
        // means that Return left a real topic on the page.
        QVERIFY(help->CurrentTopic() >= 0);
        auto* noMatch = help->findChild<QLabel*>(QStringLiteral("lblHelpNoMatch"));
        // isHidden asks about the label's own state. isVisible would also be false if a parent
        // were not shown.
        QVERIFY(noMatch && noMatch->isHidden());

        // The whole index, in a reader's order: "about" before "CVN", "Hz" among the h's.
        search->clear();
        const QStringList all = help->Keywords();
        QVERIFY(all.size() > 10);
        // Equal neighbours are let through here, since this loop is about order. The second loop
        // below refuses them.
        for (int n = 1; n < all.size(); ++n)
            QVERIFY2(QString::compare(all[n - 1], all[n], Qt::CaseInsensitive) <= 0,
                     qPrintable(all[n - 1] + " before " + all[n]));

        // Each word the dialogs use is there, and none is listed twice.
        for (const char* word : {"zeta", "fast Hz", "level", "notes", "undo", "scope"})
            QCOMPARE(all.count(QString::fromLatin1(word)), qsizetype(1));
        // The list is sorted ignoring case, so two entries that differ only in case stand side by
        // side and comparing neighbours finds them.
        for (int n = 1; n < all.size(); ++n)
            QVERIFY2(all[n - 1].compare(all[n], Qt::CaseInsensitive) != 0, qPrintable(all[n]));

        // A search that finds nothing says so.
        QTest::keyClicks(search, QStringLiteral("zzq"));
        QVERIFY(help->Keywords().isEmpty());
        QVERIFY(!noMatch->isHidden());
        QCOMPARE(noMatch->text(), QStringLiteral("No keyword begins with \"zzq\"."));
    }

    void helpWindowFitsTheScreenAndCarriesTheIcon() {
        // Set before the window opens: a window without an icon of its own reports the
        // application's, which the last check reads.
        QApplication::setWindowIcon(ResourceWindow::AppIcon());
        SetHelpFile(qEnvironmentVariable("CORVANE_HELP_SOURCE"));
        ShowHelpTopic(0);
        HelpWindow* help = OpenHelpWindow();
        // The window system may still move or resize a window while showing it, so the geometry is
        // read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(help));
        const QRect screen = help->screen()->availableGeometry();
        QVERIFY2(screen.contains(help->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(help->x())
                                                                   .arg(help->y())
                                                                   .arg(help->width())
                                                                   .arg(help->height())));
        QVERIFY(!help->windowIcon().isNull());
    }

    void escapeClosesTheHelpWindowFromAnyControl() {
        SetHelpFile(qEnvironmentVariable("CORVANE_HELP_SOURCE"));
        for (const char* control : {"txtHelpSearch", "lstHelpKeywords", "txtHelpTopic"}) {
            // Opened again in each round, because the Escape of the round before has closed it.
            ShowHelpTopic(3);
            HelpWindow* help = OpenHelpWindow();
            // setFocus gives a control the keyboard only in an active window, hence the wait for
            // activation first.
            QVERIFY(QTest::qWaitForWindowActive(help));
            auto* widget = help->findChild<QWidget*>(QString::fromLatin1(control));
            widget->setFocus();
            // The key goes to the control and not to the window, so a control that kept Escape for
            // itself would fail here.
            QTest::keyClick(widget, Qt::Key_Escape);
            QVERIFY2(!help->isVisible(), control);
        }
    }

    void missingHelpFileSaysSo() {
        SetHelpFile(QStringLiteral("/nonexistent/CORVEDIT.HLP"));
        ShowHelpTopic(0);
        auto* page = OpenHelpWindow()->findChild<QTextBrowser*>(QStringLiteral("txtHelpTopic"));
        QVERIFY(page->toPlainText().contains(QStringLiteral("/nonexistent/CORVEDIT.HLP")));
        // The page holds a message that names the path, not a topic, and the number says so.
        QCOMPARE(OpenHelpWindow()->CurrentTopic(), -1);
    }

    void splashContinuesOnlyWithContinue() {
        SetHelpFile(qEnvironmentVariable("CORVANE_HELP_SOURCE"));
        ResourceWindow resources;
        PlatformServices services;
        SplashWindow splash(services, resources);
        QCOMPARE(splash.size(), QSize(360, 248));
        splash.show();
        // The first pair spells out its type because the list's element type is deduced from it;
        // the braces after it are converted. Both buttons open help and leave the splash standing.
        for (auto [button, topic] : {std::pair{"cmdAbout", 41}, {"cmdOrdering", 49}}) {
            splash.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            QVERIFY(splash.isVisible());
            QCOMPARE(OpenHelpWindow()->CurrentTopic(), topic);
        }
        splash.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        QVERIFY(!splash.isVisible());
        // A cancelled dialog would be hidden too; the result tells the two apart.
        QCOMPARE(splash.result(), int(QDialog::Accepted));
    }

    void aboutReportsModeCoprocessorAndFreeMemory_data() {
        QTest::addColumn<bool>("enhanced");
        QTest::addColumn<bool>("coprocessor");
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QStringList>("texts");
        // 1023 is one byte short of a kilobyte and the division drops the rest, which gives 0. The
        // leading blank belongs to the label's text.
        QTest::newRow("neither, under 1 Kb")
            << false << false << quint64(1023) << QStringList{"Standard Mode", "None", " 0 Kb"};
        QTest::newRow("both, 2048 bytes") << true << true << quint64(2048)
                                          << QStringList{"386 Enhanced Mode", "Present", " 2 Kb"};
        // 6 << 40 bytes divided by 1024 is 6 << 30, or 6442450944. Both exceed 32 bits, so neither
        // the byte count nor the result may pass through a 32-bit type.
        QTest::newRow("beyond 32 bits")
            << true << true << (quint64(6) << 40)
            << QStringList{"386 Enhanced Mode", "Present", " 6442450944 Kb"};
    }
    void aboutReportsModeCoprocessorAndFreeMemory() {
        QFETCH(bool, enhanced);
        QFETCH(bool, coprocessor);
        QFETCH(quint64, bytes);
        QFETCH(QStringList, texts);
        ResourceWindow resources;
        // The facts are handed in, so the window can be shown values that the machine running the
        // test does not have.
        AboutWindow about(resources, SystemFacts{enhanced, coprocessor, bytes});
        QCOMPARE(about.windowTitle(), QStringLiteral("About Corvane"));
        QStringList shown;
        for (const char* name : {"WinExecMode", "lblMathsCopro", "lblFreeMemory"})
            shown << about.findChild<QLabel*>(QString::fromLatin1(name))->text();
        QCOMPARE(shown, texts);
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
                 QStringLiteral("Version " CORVANE_VERSION));
        // The values start in one column, the free memory's leading blank aside.
        auto* memory = about.findChild<QLabel*>(QStringLiteral("lblFreeMemory"));
        auto* copro = about.findChild<QLabel*>(QStringLiteral("lblMathsCopro"));
        // The free memory's text begins with a blank, so its label has to start one blank further
        // left for the digits to line up with the text above.
        QCOMPARE(memory->x() + memory->fontMetrics().horizontalAdvance(' '), copro->x());
        about.show();
        about.findChild<QPushButton*>(QStringLiteral("AboutOK"))->click();
        QVERIFY(!about.isVisible());
    }

    void thisSystemIsProtectedModeWithAFloatingPointUnit() {
        // Unlike the rows above, this asks the real machine, so the test passes only where these
        // facts hold.
        const SystemFacts facts = ReadSystemFacts();
        QVERIFY(facts.EnhancedMode);
        QVERIFY(facts.Coprocessor);
        QVERIFY(facts.FreeBytes > 0);
    }
};

QTEST_MAIN(HelpAboutTest)
#include "help_about_test.moc"

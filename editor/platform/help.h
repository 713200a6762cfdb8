// The editor's help: a help file of topics numbered by context, and the window that shows them.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace corvane {

inline constexpr const char* kHelpFileName = "CORVEDIT.HLP";

// One topic of the help file.
struct HelpTopic {
    QString Title;
    QStringList Keywords;
    QString Html;
};

// Topics by context number. The help file is HTML in which every topic begins with a line
//   <!-- topic N | Title | keyword; keyword; ... -->
// and runs to the next such line; links between topics are written href="topic:N".
std::map<int, HelpTopic> ParseHelpFile(const QString& text);

class HelpWindow : public QWidget {
    Q_OBJECT

  public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Reads the help file; false (and a note in the window) when it cannot be read.
    bool Load(const QString& path);
    void ShowTopic(int context);
    // Puts the keyword box first, with the index of every keyword beside it.
    void ShowSearch();
    // A page on how this window is used.
    void ShowHowTo();

    // The topic shown, -1 for anything else (the how-to page, a missing file or topic).
    int CurrentTopic() const { return current_; }
    QStringList Keywords() const;

  private:
    void FillKeywords(const QString& filter);
    void ShowPage(const QString& html, int context);
    void OpenLink(const QUrl& link);

    QString path_;
    std::map<int, HelpTopic> topics_;
    std::multimap<QString, int> keywords_;
    int current_ = -1;
    QLineEdit* search_ = nullptr;
    QListWidget* index_ = nullptr;
    QTextBrowser* page_ = nullptr;
};

// Where the help is read from; the file is read when help is first shown after this.
void SetHelpFile(const QString& path);
QString HelpFile();
// Opens the help window at the topic with context number n.
void ShowHelpTopic(int n);
// Opens the help window's keyword search.
void ShowHelpSearch();
// Opens the help window's page on using help.
void ShowHelpOnHelp();
// The help window, nullptr while none has been opened.
HelpWindow* OpenHelpWindow();
// Closes and deletes the help window, as the program ends.
void CloseHelp();

}  // namespace corvane

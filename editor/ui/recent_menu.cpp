// File > Open Recent.
#include "editor/ui/recent_menu.h"

#include <QAction>
#include <QFileInfo>

#include "editor/dialogs/forms.h"
#include "editor/model/recent_files.h"

namespace corvane {

// Offers the recently used project files that still exist as a submenu. The constructor fills it
// once and connects Refresh to aboutToShow, so the list is read again each time the menu opens.
// Choosing an entry passes its path to open_, and an empty list leaves one greyed-out line.
RecentFilesMenu::RecentFilesMenu(std::function<void(const std::string&)> open, QWidget* parent)
    : QMenu(QStringLiteral("Open &Recent"), parent), open_(std::move(open)) {
    setObjectName(QStringLiteral("mnuFileRecent"));
    menuAction()->setObjectName(QStringLiteral("mnuFileRecent"));
    connect(this, &QMenu::aboutToShow, this, &RecentFilesMenu::Refresh);
    Refresh();
}

void RecentFilesMenu::Refresh() {
    // clear() also deletes the actions the menu owns, so a QAction pointer kept from before a
    // refresh is no longer valid.
    clear();
    const std::vector<std::string> files = ExistingRecentFiles();
    int n = 0;
    for (const std::string& path : files) {
        ++n;
        const QString shown = FromPath(path);
        // The digit is the item's access key; the name comes first, the folder after it.
        QAction* item =
            addAction(QStringLiteral("&%1 %2  (%3)")
                          .arg(n)
                          .arg(QFileInfo(shown).fileName(), QFileInfo(shown).absolutePath()));
        item->setObjectName(QStringLiteral("mnuFileRecent%1").arg(n));
        item->setToolTip(shown);
        item->setStatusTip(shown);
        connect(item, &QAction::triggered, this, [this, path] { open_(path); });
    }
    if (files.empty()) {
        QAction* none = addAction(QStringLiteral("(none)"));
        none->setObjectName(QStringLiteral("mnuFileRecentNone"));
        none->setEnabled(false);
    }
}

}  // namespace corvane

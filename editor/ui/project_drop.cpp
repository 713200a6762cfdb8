// A project file dropped on the main window opens it.
#include "editor/ui/project_drop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "editor/model/editor_state.h"

namespace corvane {

// Lets a project file be opened by dragging it onto the window. The filter puts the data of drag
// and drop events through DroppedProject, takes the event if a path comes back and leaves it to
// normal handling otherwise. Only the drop itself passes the path to open_, later, from the event
// loop.
QString DroppedProject(const QMimeData& data) {
    if (!data.hasUrls()) return QString();
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        // suffix() gives what follows the last dot, without the dot, so "a.b.cvn" is compared as
        // "cvn".
        if (QFileInfo(path).suffix().compare(QString::fromLatin1(kProjectExtension),
                                             Qt::CaseInsensitive) == 0)
            return path;
    }
    return QString();
}

bool ProjectDropFilter::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (DroppedProject(*drag->mimeData()).isEmpty()) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = DroppedProject(*drop->mimeData());
            if (path.isEmpty()) return false;
            drop->acceptProposedAction();
            // The save question and the file's errors wait until the drag has ended.
            QTimer::singleShot(0, this, [this, path] { open_(path); });
            return true;
        }
        default:
            return false;
    }
}

}  // namespace corvane

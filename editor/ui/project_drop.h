// A project file dropped on the main window opens it, as File > Open does.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QMimeData;

namespace corvane {

// The first local file of a drop whose extension is CVN (in any case), or "".
QString DroppedProject(const QMimeData& data);

// Installed on the main window: accepts a drag that carries a project and calls open with it.
class ProjectDropFilter : public QObject {
    Q_OBJECT

  public:
    ProjectDropFilter(std::function<void(const QString&)> open, QObject* parent)
        : QObject(parent), open_(std::move(open)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(const QString&)> open_;
};

}  // namespace corvane

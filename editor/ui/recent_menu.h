// File > Open Recent: the projects opened or saved last, newest first, missing ones left out.
#pragma once

#include <QMenu>
#include <functional>
#include <string>

namespace corvane {

class RecentFilesMenu : public QMenu {
    Q_OBJECT

  public:
    // open is called with the path of the item chosen.
    RecentFilesMenu(std::function<void(const std::string&)> open, QWidget* parent = nullptr);

    // Fills the menu from the settings file; it does so each time before it is shown.
    void Refresh();

  private:
    std::function<void(const std::string&)> open_;
};

}  // namespace corvane

// The grid by keyboard: arrows between cells, the pop-up menus, Delete, and moving or
// connecting a module by carrying it to another cell, through the same rule a drag follows.
#pragma once

class QKeyEvent;

namespace corvane {

class MainWindow;

// The cell next to cell in the direction of an arrow key, or -1 at the grid's edge.
int NeighbourCell(int cell, int key);

class GridKeyboard {
  public:
    // A module picked up with M (to move it) or C (to connect it), until it is set down on a
    // cell with Enter, or Escape puts it back.
    enum class Carry { None, Move, Connect };

    explicit GridKeyboard(MainWindow& window) : window_(window) {}

    // A key typed while the icon of cell has the focus; false when it is not the grid's.
    bool KeyPressed(int cell, const QKeyEvent& event);

    Carry Carrying() const { return carry_; }
    int CarriedCell() const { return carried_; }
    void Cancel();

  private:
    void SetDown(int cell);

    MainWindow& window_;
    Carry carry_ = Carry::None;
    int carried_ = -1;
};

}  // namespace corvane

// The grid by keyboard.
#include "editor/ui/grid_keys.h"

#include <QApplication>
#include <QKeyEvent>

#include "editor/ui/orla.h"

namespace corvane {

// Turns key presses on a focused cell into moves of the focus, menus, deletion and carrying a
// module. KeyPressed picks the action, NeighbourCell finds the arrow's target, and SetDown ends a
// carry through the window's DropOnCell. The carry kind and its source cell are set and cleared
// together: no carry means a source of -1. Cells are numbered row by row, so if a row had 8
// columns, Right from cell 7 would give -1 and Down would give 15.
int NeighbourCell(int cell, int key) {
    const int column = cell % kGridColumns, row = cell / kGridColumns;
    const int rows = kCellCount / kGridColumns;
    switch (key) {
        case Qt::Key_Left:
            return column > 0 ? cell - 1 : -1;
        case Qt::Key_Right:
            return column < kGridColumns - 1 ? cell + 1 : -1;
        case Qt::Key_Up:
            return row > 0 ? cell - kGridColumns : -1;
        case Qt::Key_Down:
            return row < rows - 1 ? cell + kGridColumns : -1;
        default:
            return -1;
    }
}

void GridKeyboard::Cancel() {
    const int carried = carried_;
    carry_ = Carry::None;
    carried_ = -1;
    // Refreshed after the fields are cleared, so the cell is redrawn as no longer carried.
    if (carried >= 0) window_.RefreshCell(carried);
}

void GridKeyboard::SetDown(int cell) {
    const Carry carry = carry_;
    const int source = carried_;
    Cancel();
    // M only moves and C only connects; either way the drop rule decides what happens.
    const bool empty = !window_.State().Cells[cell].IsOccupied();
    // Move needs an empty target and Connect an occupied one. Anything else beeps, and the carry
    // is already over by then, so the user has to pick the module up again.
    if ((carry == Carry::Move) != empty) {
        QApplication::beep();
        return;
    }
    window_.DropOnCell(source, cell);
    window_.FocusCell(cell);
}

bool GridKeyboard::KeyPressed(int cell, const QKeyEvent& event) {
    const int key = event.key();
    // Masking drops the keypad flag, so keypad arrows and Enter act like the others.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool occupied = window_.State().Cells[cell].IsOccupied();

    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (arrow) {
        const int next = NeighbourCell(cell, key);
        // Returning true at the edge keeps the key from being handled elsewhere.
        if (next < 0) return true;  // the grid's edge
        if (modifiers == Qt::ControlModifier) {
            // Ctrl+arrow moves the module to the cell beside it, when that one is empty.
            if (!occupied || window_.State().Cells[next].IsOccupied()) {
                QApplication::beep();
                return true;
            }
            window_.DropOnCell(cell, next);
        }
        window_.FocusCell(next);
        return true;
    }
    if (modifiers & ~Qt::ShiftModifier) return false;

    switch (key) {
        case Qt::Key_Escape:
            // With nothing carried, Escape is left to others.
            if (carry_ == Carry::None) return false;
            Cancel();
            return true;
        // Space is left to the grid itself, which plays the preview with it.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (carry_ != Carry::None)
                SetDown(cell);
            else
                window_.OpenCellMenu(cell);
            return true;
        case Qt::Key_Menu:
            window_.OpenCellMenu(cell);
            return true;
        case Qt::Key_F10:
            if (modifiers != Qt::ShiftModifier) return false;
            window_.OpenCellMenu(cell);
            return true;
        case Qt::Key_Delete:
            if (occupied) window_.AskDeleteModule(cell);
            return true;
        case Qt::Key_M:
        case Qt::Key_C:
            // While carrying, either letter sets the module down, and the kind chosen at pick-up
            // still applies: C after M completes a move.
            if (carry_ != Carry::None) {
                SetDown(cell);
            } else if (occupied) {
                carry_ = key == Qt::Key_M ? Carry::Move : Carry::Connect;
                carried_ = cell;
                window_.RefreshCell(cell);
            } else {
                QApplication::beep();
            }
            return true;
        default:
            return false;
    }
}

}  // namespace corvane

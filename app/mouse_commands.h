// The mouse over the sheets (reports decoded by console/key_decoder.h, Key::Mouse): a click on
// a cell makes its window current and moves the cursor there, a drag with the left button marks
// the block from the pressed cell, the wheel scrolls the window under the pointer by three
// rows. A click on the menu line while a menu is shown is the menu's (app/menu.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "cells/cell_pos.h"
#include "console/keys.h"

namespace quorex {

struct Application;
class SheetWindow;

// Rows the wheel scrolls at a time.
inline constexpr int WheelRows = 3;

// The sheet position shown at screen cell (x, y) of the sheet's grid, or nothing when the
// cell is outside the grid's visible columns and rows.
std::optional<CellPos> CellAtScreen(const SheetWindow& sheet, int x, int y);

// The item (from 1) of a menu line showing `itemText` from column 1 whose word stands at screen
// column x; 0 on a comma, a blank between items, or past the text.
std::size_t MenuItemAtColumn(std::string_view itemText, int x);

// The item chosen by a mouse event while a menu showing `itemText` waits: a left press on the
// message line, on an item's word (MenuItemAtColumn); 0 for any other event.
std::size_t MenuItemClicked(std::string_view itemText, const MouseEvent& event);

// Key::Mouse in the main loop: the event the terminal last reported (Terminal::LastMouse).
// - Left press on a visible cell of any window: that window becomes current (as F6 makes one
//   current), a marked block is cancelled, and the cursor goes there (as F5 moves it); the cell
//   is remembered as the start of a drag.
// - Left drag onto another cell of the same window: the block from the pressed cell to that
//   cell (corners in either order) is marked and the cursor goes to it.
// - Wheel up or down over a window (else the current one): its top row moves WheelRows up or
//   down as far as the sheet allows, the cursor kept inside the window (moved to its nearest
//   row when it would leave it); the block follows the cursor as a cursor move makes it.
// Everything else (other buttons, a release, a press outside the grids) does nothing.
void HandleMouse(Application& app);

}  // namespace quorex

// Cursor movement and block marking on the current sheet: the cursor keys move the cell
// cursor, scroll the window when the cursor leaves the visible range (drawing only what the
// move exposes), and drag the marked block along. The block starts with Ins at the cursor
// cell; its first corner stays there and its second corner follows the cursor while the
// cursor stays right of and below the first corner.
//
// Every operation works on application.currentSheet and does nothing when its condition
// does not hold (Up in row 1, Left in column 1, Down in the last row, Right in the last
// column).
#pragma once

namespace quorex {

class SheetWindow;

// Cursor to (1, 1).
void MoveHome();
// Cursor to the last used cell (lastUsed column and row).
void MoveEnd();
// One row up or down, one column left or right.
void MoveUp();
void MoveDown();
void MoveLeft();
void MoveRight();
// Six single moves right (Tab) or left (Shift-Tab), each with its own scrolling.
void TabRight();
void TabLeft();
// A window of rows up or down: the cursor moves by gridRows rows.
void PageUp();
void PageDown();
// Ctrl-Left: the window ends at the column before its left column. Ctrl-Right: the window
// starts at the column after its right column.
void PageLeft();
void PageRight();

// Ins: with no block marked, marks the one-cell block at the cursor (nothing is redrawn);
// with a block marked, cancels it.
void ToggleBlockMark();
// After a move has set the new cursor: the block's second corner follows the cursor when it
// is not left of or above the first corner (redrawing the cells whose membership changed when
// `redraw` is true); otherwise the block is cancelled. Nothing without a marked block.
void BlockFollow(bool redraw);
// Unmarks the block and redraws its visible cells without the highlight; nothing when no
// block is marked.
void CancelBlockMark();

// The same operations on a given sheet (the sheet need not be current), for commands that
// act on another sheet of the list.
void BlockFollow(SheetWindow& sheet, bool redraw);
void CancelBlockMark(SheetWindow& sheet);

}  // namespace quorex

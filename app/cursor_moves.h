// Cursor movement and block marking on the current sheet: the cursor keys move the cell
// cursor, scroll the window when the cursor leaves the visible range (drawing only what the
// move exposes), and drag the marked block along. The block starts with Ins at the cursor
// cell; its first corner stays there and its second corner follows the cursor while the
// cursor stays right of and below the first corner.
//
// Every move works on the application's current sheet and does nothing when its condition
// does not hold (Up in row 1, Left in column 1, Down in the last row, Right in the last
// column).
#pragma once

namespace quorex {

struct Application;
class SheetWindow;

// Cursor to (1, 1).
void MoveHome(Application& app);
// Cursor to the last used cell (lastUsed column and row).
void MoveEnd(Application& app);
// One row up or down, one column left or right.
void MoveUp(Application& app);
void MoveDown(Application& app);
void MoveLeft(Application& app);
void MoveRight(Application& app);
// Six single moves right (Tab) or left (Shift-Tab), each with its own scrolling.
void TabRight(Application& app);
void TabLeft(Application& app);
// A window of rows up or down: the cursor moves by gridRows rows.
void PageUp(Application& app);
void PageDown(Application& app);
// Ctrl-Left: the window ends at the column before its left column. Ctrl-Right: the window
// starts at the column after its right column.
void PageLeft(Application& app);
void PageRight(Application& app);

// Ins: with no block marked, marks the one-cell block at the cursor (nothing is redrawn);
// with a block marked, cancels it.
void ToggleBlockMark(Application& app);
// After a move has set the new cursor: the block's second corner follows the cursor when it
// is not left of or above the first corner (redrawing the cells whose membership changed when
// `redraw` is true); otherwise the block is cancelled. Nothing without a marked block.
void BlockFollow(SheetWindow& sheet, bool redraw);
// Unmarks the block and redraws its visible cells without the highlight; nothing when no
// block is marked.
void CancelBlockMark(SheetWindow& sheet);

}  // namespace quorex

// The moves follow one pattern: set the new cursor, let the block follow, then either redraw
// the old and the new cursor cell (the new cell is inside the window) or re-base the window
// and draw what the move exposed: one row or column after a scroll of the grid, the grid
// after a page move, the window after a jump.
#include "app/cursor_moves.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/application.h"
#include "app/sheet_window.h"
#include "cells/cell_pos.h"
#include "console/screen.h"

namespace quorex {

namespace {

SheetWindow& Current() { return *application.currentSheet; }

// The column number of the left and right column, the top and bottom row of the window.
uint16_t LeftColumn(const SheetWindow& s) { return s.visible.topLeft.col; }
uint16_t RightColumn(const SheetWindow& s) { return s.visible.bottomRight.col; }
uint16_t TopRow(const SheetWindow& s) { return s.visible.topLeft.row; }
uint16_t BottomRow(const SheetWindow& s) { return s.visible.bottomRight.row; }

// True when pos lies inside the window's visible range.
bool IsVisible(const SheetWindow& s, CellPos pos) { return s.visible.Contains(pos); }

// The move that stays inside the window: the block follows and the old and the new cursor
// cell are drawn again.
void MoveInside(SheetWindow& s, CellPos old) {
  BlockFollow(s, true);
  s.DrawCell(old);
  s.DrawCell(s.cursor);
}

// For the one-step moves down and right, which draw the exposed row or column after the
// scroll: the block needs no redraw of its own when its second corner was at the old cursor
// (the cells that join it all lie in the exposed row or column). When it was elsewhere (Goto
// moves the cursor without the block), the cells whose membership changes are drawn before
// the scroll, which then moves them with the rest.
bool FollowNeedsRedraw(const SheetWindow& s, CellPos old) {
  return s.blockMarked && !(s.block.bottomRight == old);
}

// Width of the grid in screen columns.
int GridWidth(const SheetWindow& s) { return s.gridArea.x2 - s.gridArea.x1 + 1; }

// Clears the blank strip right of the last visible column, when there is one.
void ClearStrip(const SheetWindow& s) {
  if (!s.noStrip) s.stripArea.Clear();
}

}  // namespace

void BlockFollow(SheetWindow& s, bool redraw) {
  if (!s.blockMarked) return;
  const Block before = s.block;
  if (s.block.ExtendTo(s.cursor)) {
    if (redraw) s.DrawBlockChange(before, s.block);
  } else {
    CancelBlockMark(s);
  }
}

void CancelBlockMark(SheetWindow& s) {
  if (!s.blockMarked) return;
  s.blockMarked = false;
  s.DrawBlock(s.block);
}

void BlockFollow(bool redraw) { BlockFollow(Current(), redraw); }

void CancelBlockMark() { CancelBlockMark(Current()); }

void ToggleBlockMark() {
  SheetWindow& s = Current();
  if (s.blockMarked) {
    CancelBlockMark(s);
  } else {
    s.block.Init(s.cursor);
    s.blockMarked = true;
  }
}

void MoveUp() {
  SheetWindow& s = Current();
  if (s.cursor.row <= 1) return;
  const CellPos old = s.cursor;
  s.cursor.row = static_cast<uint16_t>(old.row - 1);
  if (s.cursor.row >= TopRow(s)) {
    MoveInside(s, old);
    return;
  }
  BlockFollow(s, true);
  s.DrawCell(old);
  s.SetTopRow(s.cursor.row);
  s.DrawRowNumbers();
  s.gridArea.Scroll(ScrollDown, 1);
  s.DrawRow(s.cursor.row);
}

void MoveDown() {
  SheetWindow& s = Current();
  if (s.cursor.row >= s.maxRow) return;
  const CellPos old = s.cursor;
  s.cursor.row = static_cast<uint16_t>(old.row + 1);
  if (s.cursor.row <= BottomRow(s)) {
    MoveInside(s, old);
    return;
  }
  BlockFollow(s, FollowNeedsRedraw(s, old));
  s.DrawCell(old);
  s.SetBottomRow(s.cursor.row);
  s.DrawRowNumbers();
  s.gridArea.Scroll(ScrollUp, 1);
  s.DrawRow(s.cursor.row);
}

void MoveLeft() {
  SheetWindow& s = Current();
  if (s.cursor.col <= 1) return;
  const CellPos old = s.cursor;
  s.cursor.col = static_cast<uint16_t>(old.col - 1);
  if (s.cursor.col >= LeftColumn(s)) {
    MoveInside(s, old);
    return;
  }
  BlockFollow(s, true);
  s.DrawCell(old);
  const uint16_t previousLeft = LeftColumn(s);
  s.SetLeftColumn(s.cursor.col);
  s.UpdateRightEdge();
  s.DrawColumnHeaders();
  // The old columns move right by the width of the columns now shown before them. When the
  // new columns fill the whole grid, nothing of the old picture stays.
  const bool oldLeftShown = previousLeft <= RightColumn(s);
  const int shift =
      oldLeftShown ? s.ColumnX(previousLeft) - s.ColumnX(LeftColumn(s)) : GridWidth(s);
  s.gridArea.Scroll(ScrollRight, shift);
  ClearStrip(s);
  const uint16_t last = oldLeftShown ? s.cursor.col : RightColumn(s);
  for (uint32_t c = LeftColumn(s); c <= last; ++c) s.DrawColumn(static_cast<uint16_t>(c));
}

void MoveRight() {
  SheetWindow& s = Current();
  if (s.cursor.col >= s.maxColumn) return;
  const CellPos old = s.cursor;
  s.cursor.col = static_cast<uint16_t>(old.col + 1);
  if (s.cursor.col <= RightColumn(s)) {
    MoveInside(s, old);
    return;
  }
  BlockFollow(s, FollowNeedsRedraw(s, old));
  const uint16_t previousLeft = LeftColumn(s);
  const uint16_t previousRight = RightColumn(s);
  const std::vector<uint8_t> previousX(s.columnX.begin(),
                                       s.columnX.begin() + (previousRight - previousLeft + 1));
  s.DrawCell(old);
  s.SetRightColumn(s.cursor.col);
  s.UpdateRightEdge();
  s.DrawColumnHeaders();
  // The old columns that stay move left by the width of those that left the window. When
  // the new left column was not shown before, nothing of the old picture stays.
  const uint16_t left = LeftColumn(s);
  const bool leftWasShown = left >= previousLeft && left <= previousRight;
  const int shift = leftWasShown ? previousX[left - previousLeft] - s.ColumnX(left) : GridWidth(s);
  s.gridArea.Scroll(ScrollLeft, shift);
  ClearStrip(s);
  const uint16_t first = leftWasShown ? s.cursor.col : left;
  for (uint32_t c = first; c <= RightColumn(s); ++c) s.DrawColumn(static_cast<uint16_t>(c));
}

void TabRight() {
  for (int i = 0; i < 6; ++i) MoveRight();
}

void TabLeft() {
  for (int i = 0; i < 6; ++i) MoveLeft();
}

void PageUp() {
  SheetWindow& s = Current();
  if (s.cursor.row <= 1) return;
  const CellPos old = s.cursor;
  s.cursor.row = static_cast<uint16_t>(std::max(1, old.row - s.gridRows));
  if (s.cursor.row >= TopRow(s)) {
    MoveInside(s, old);
    return;
  }
  BlockFollow(s, false);
  s.SetTopRow(s.cursor.row);
  s.DrawRowNumbers();
  s.DrawGrid();
}

void PageDown() {
  SheetWindow& s = Current();
  if (s.cursor.row >= s.maxRow) return;
  const CellPos old = s.cursor;
  s.cursor.row = static_cast<uint16_t>(std::min<int>(s.maxRow, old.row + s.gridRows));
  if (s.cursor.row <= BottomRow(s)) {
    MoveInside(s, old);
    return;
  }
  BlockFollow(s, false);
  s.SetTopRow(s.cursor.row);
  s.DrawRowNumbers();
  s.DrawGrid();
}

void PageLeft() {
  SheetWindow& s = Current();
  if (s.cursor.col <= 1) return;
  const CellPos old = s.cursor;
  s.cursor.col = static_cast<uint16_t>(std::max(1, LeftColumn(s) - 1));
  if (s.cursor.col >= LeftColumn(s)) {
    MoveInside(s, old);
    return;
  }
  BlockFollow(s, false);
  s.SetRightColumn(s.cursor.col);
  s.UpdateRightEdge();
  s.DrawColumnHeaders();
  ClearStrip(s);
  s.DrawGrid();
}

void PageRight() {
  SheetWindow& s = Current();
  if (s.cursor.col >= s.maxColumn) return;
  const CellPos old = s.cursor;
  s.cursor.col = static_cast<uint16_t>(std::min<int>(s.maxColumn, RightColumn(s) + 1));
  // The window turns a page unless it already starts at the new column.
  if (s.cursor.col <= LeftColumn(s)) {
    MoveInside(s, old);
    return;
  }
  BlockFollow(s, false);
  s.SetLeftColumn(s.cursor.col);
  s.UpdateRightEdge();
  s.DrawColumnHeaders();
  ClearStrip(s);
  s.DrawGrid();
}

void MoveHome() {
  SheetWindow& s = Current();
  const CellPos old = s.cursor;
  s.cursor = CellPos{1, 1};
  if (IsVisible(s, s.cursor)) {
    MoveInside(s, old);
    return;
  }
  BlockFollow(s, false);
  s.SetLeftColumn(1);
  s.SetTopRow(1);
  s.UpdateRightEdge();
  s.Redraw();
}

void MoveEnd() {
  SheetWindow& s = Current();
  const CellPos old = s.cursor;
  s.cursor = s.lastUsed;
  if (IsVisible(s, s.cursor)) {
    MoveInside(s, old);
    return;
  }
  BlockFollow(s, false);
  s.SetRightColumn(s.cursor.col);
  s.SetBottomRow(s.cursor.row);
  s.UpdateRightEdge();
  s.Redraw();
}

}  // namespace quorex

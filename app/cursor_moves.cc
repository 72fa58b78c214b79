// Every move is one rule run by one skeleton (RunMove): where the cursor goes (nothing when
// the move's condition fails), whether the window stays as it is, and otherwise how the window
// turns. When it stays, the block follows and the old and the new cursor cell are drawn again;
// when it turns, the rule re-bases the window and draws what the move exposed: one row or
// column after a scroll of the grid, the grid after a page move, the window after a jump.
#include "app/cursor_moves.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/application.h"
#include "cells/cell_pos.h"
#include "console/screen.h"
#include "app/sheet_window.h"

namespace quorex {

namespace {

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

void ToggleBlockMark(Application& app) {
  SheetWindow& s = *app.currentSheet;
  if (s.blockMarked) {
    CancelBlockMark(s);
  } else {
    s.block.Init(s.cursor);
    s.blockMarked = true;
  }
}

namespace {

using Target = std::optional<CellPos>;

// One move.
struct MoveRule {
  // Where the cursor goes from where it is; nothing when the move does nothing there.
  Target (*target)(const SheetWindow& s);
  // True when the window stays as it is for a cursor at `to`.
  bool (*stays)(const SheetWindow& s, CellPos to);
  // With the cursor already moved from `old`: lets the block follow, re-bases the window and
  // draws what the move exposed.
  void (*turn)(SheetWindow& s, CellPos old);
};

// The one skeleton of every move.
void RunMove(Application& app, const MoveRule& rule) {
  SheetWindow& s = *app.currentSheet;
  const Target to = rule.target(s);
  if (!to) return;
  const CellPos old = s.cursor;
  s.cursor = *to;
  if (rule.stays(s, *to)) {
    MoveInside(s, old);
  } else {
    rule.turn(s, old);
  }
}

uint16_t Line(int n) { return static_cast<uint16_t>(n); }

// Where the window stays.
bool BelowTop(const SheetWindow& s, CellPos to) { return to.row >= TopRow(s); }
bool AboveBottom(const SheetWindow& s, CellPos to) { return to.row <= BottomRow(s); }
bool RightOfLeft(const SheetWindow& s, CellPos to) { return to.col >= LeftColumn(s); }
bool LeftOfRight(const SheetWindow& s, CellPos to) { return to.col <= RightColumn(s); }
// Ctrl-Right turns a page unless the window already starts at the new column.
bool AtLeft(const SheetWindow& s, CellPos to) { return to.col <= LeftColumn(s); }
bool Visible(const SheetWindow& s, CellPos to) { return IsVisible(s, to); }

// One row up past the window: the grid scrolls down and the new top row is drawn.
void ScrollRowIn(SheetWindow& s, CellPos old) {
  BlockFollow(s, true);
  s.DrawCell(old);
  s.SetTopRow(s.cursor.row);
  s.DrawRowNumbers();
  s.gridArea.Scroll(ScrollDown, 1);
  s.DrawRow(s.cursor.row);
}

// One row down past the window: the grid scrolls up and the new bottom row is drawn.
void ScrollRowOut(SheetWindow& s, CellPos old) {
  BlockFollow(s, FollowNeedsRedraw(s, old));
  s.DrawCell(old);
  s.SetBottomRow(s.cursor.row);
  s.DrawRowNumbers();
  s.gridArea.Scroll(ScrollUp, 1);
  s.DrawRow(s.cursor.row);
}

// One column left past the window.
void ScrollColumnIn(SheetWindow& s, CellPos old) {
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

// One column right past the window.
void ScrollColumnOut(SheetWindow& s, CellPos old) {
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

// A page of rows: the window starts at the cursor's row; the grid is drawn again.
void TurnRows(SheetWindow& s, CellPos) {
  BlockFollow(s, false);
  s.SetTopRow(s.cursor.row);
  s.DrawRowNumbers();
  s.DrawGrid();
}

// A page of columns: the window ends (Ctrl-Left) or starts (Ctrl-Right) at the cursor's
// column; the headers and the grid are drawn again.
void TurnColumns(SheetWindow& s, bool endsAtCursor) {
  BlockFollow(s, false);
  if (endsAtCursor) {
    s.SetRightColumn(s.cursor.col);
  } else {
    s.SetLeftColumn(s.cursor.col);
  }
  s.UpdateRightEdge();
  s.DrawColumnHeaders();
  ClearStrip(s);
  s.DrawGrid();
}
void TurnColumnsLeft(SheetWindow& s, CellPos) { TurnColumns(s, true); }
void TurnColumnsRight(SheetWindow& s, CellPos) { TurnColumns(s, false); }

// A jump: the window starts (Home) or ends (End) at the cursor cell; all of it is drawn again.
void Jump(SheetWindow& s, bool startsAtCursor) {
  BlockFollow(s, false);
  if (startsAtCursor) {
    s.SetLeftColumn(s.cursor.col);
    s.SetTopRow(s.cursor.row);
  } else {
    s.SetRightColumn(s.cursor.col);
    s.SetBottomRow(s.cursor.row);
  }
  s.UpdateRightEdge();
  s.Redraw();
}
void JumpHome(SheetWindow& s, CellPos) { Jump(s, true); }
void JumpEnd(SheetWindow& s, CellPos) { Jump(s, false); }

// Where each move takes the cursor.
Target OneUp(const SheetWindow& s) {
  if (s.cursor.row <= 1) return {};
  return CellPos{s.cursor.col, Line(s.cursor.row - 1)};
}
Target OneDown(const SheetWindow& s) {
  if (s.cursor.row >= s.maxRow) return {};
  return CellPos{s.cursor.col, Line(s.cursor.row + 1)};
}
Target OneLeft(const SheetWindow& s) {
  if (s.cursor.col <= 1) return {};
  return CellPos{Line(s.cursor.col - 1), s.cursor.row};
}
Target OneRight(const SheetWindow& s) {
  if (s.cursor.col >= s.maxColumn) return {};
  return CellPos{Line(s.cursor.col + 1), s.cursor.row};
}
// A window of rows: the cursor moves by gridRows rows.
Target PageOfRowsUp(const SheetWindow& s) {
  if (s.cursor.row <= 1) return {};
  return CellPos{s.cursor.col, Line(std::max(1, s.cursor.row - s.gridRows))};
}
Target PageOfRowsDown(const SheetWindow& s) {
  if (s.cursor.row >= s.maxRow) return {};
  return CellPos{s.cursor.col, Line(std::min<int>(s.maxRow, s.cursor.row + s.gridRows))};
}
// The column before the window's left column, the one after its right column.
Target BeforeWindow(const SheetWindow& s) {
  if (s.cursor.col <= 1) return {};
  return CellPos{Line(std::max(1, LeftColumn(s) - 1)), s.cursor.row};
}
Target AfterWindow(const SheetWindow& s) {
  if (s.cursor.col >= s.maxColumn) return {};
  return CellPos{Line(std::min<int>(s.maxColumn, RightColumn(s) + 1)), s.cursor.row};
}
Target FirstCell(const SheetWindow&) { return CellPos{1, 1}; }
Target LastUsedCell(const SheetWindow& s) { return s.lastUsed; }

// The moves: where the cursor goes, where the window stays, how it turns.
constexpr MoveRule Up{OneUp, BelowTop, ScrollRowIn};
constexpr MoveRule Down{OneDown, AboveBottom, ScrollRowOut};
constexpr MoveRule Left{OneLeft, RightOfLeft, ScrollColumnIn};
constexpr MoveRule Right{OneRight, LeftOfRight, ScrollColumnOut};
constexpr MoveRule PgUp{PageOfRowsUp, BelowTop, TurnRows};
constexpr MoveRule PgDn{PageOfRowsDown, AboveBottom, TurnRows};
constexpr MoveRule PgLeft{BeforeWindow, RightOfLeft, TurnColumnsLeft};
constexpr MoveRule PgRight{AfterWindow, AtLeft, TurnColumnsRight};
constexpr MoveRule Home{FirstCell, Visible, JumpHome};
constexpr MoveRule End{LastUsedCell, Visible, JumpEnd};

}  // namespace

void MoveUp(Application& app) { RunMove(app, Up); }
void MoveDown(Application& app) { RunMove(app, Down); }
void MoveLeft(Application& app) { RunMove(app, Left); }
void MoveRight(Application& app) { RunMove(app, Right); }
void PageUp(Application& app) { RunMove(app, PgUp); }
void PageDown(Application& app) { RunMove(app, PgDn); }
void PageLeft(Application& app) { RunMove(app, PgLeft); }
void PageRight(Application& app) { RunMove(app, PgRight); }
void MoveHome(Application& app) { RunMove(app, Home); }
void MoveEnd(Application& app) { RunMove(app, End); }

void TabRight(Application& app) {
  for (int i = 0; i < 6; ++i) MoveRight(app);
}

void TabLeft(Application& app) {
  for (int i = 0; i < 6; ++i) MoveLeft(app);
}

}  // namespace quorex

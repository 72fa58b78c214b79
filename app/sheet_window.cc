// Construction of a sheet window, the layout of its window, and the window as its sheet's
// observer. The layout's invariants are in app/sheet_window.h.
#include "app/sheet_window.h"

#include <algorithm>

#include "console/message_line.h"
#include "console/screen.h"

namespace quorex {

namespace {

// The most screen columns a grid can have on the widest terminal.
constexpr int MaxGridColumns = 255;

}  // namespace

bool SheetWindow::Init(uint32_t cellCountHint, uint16_t maxColumn, uint16_t maxRow,
                       uint8_t maxDecimals, uint8_t defaultWidth) {
  if (!Spreadsheet::Init(cellCountHint, maxColumn, maxRow, maxDecimals, defaultWidth)) {
    return false;
  }
  ResetView();
  return true;
}

void SheetWindow::ResetView() {
  // A wider terminal shows more columns than an 80-column screen: the slots follow the grid's
  // real width (SetWindow grows them when a window is wider still).
  const int screenGrid = std::max<int>(80, ScreenState().columns) - rowNumberWidth;
  columnSlots =
      static_cast<uint8_t>(std::min(std::max(gridWidth / 3, screenGrid / 3), MaxColumnSlots));
  cursor = CellPos{1, 1};
  blockMarked = false;
  isCurrent = false;
  visible.topLeft = CellPos{1, 1};
}

void SheetWindow::SetWindow(uint8_t number, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  const uint8_t w = rowNumberWidth;
  this->number = number;
  // A window has at least one cell row, and never more rows than the sheet.
  const int rows = std::max(1, static_cast<int>(y2) - y1 - 2);
  gridRows = static_cast<uint8_t>(std::min<int>(rows, maxRow));

  headerArea.Init(x1 + w, y1, x2, y1, Colour(ColourEntry::ColumnLetters));
  rowNumberArea.Init(x1, y1 + 1, x1 + w - 1, y2 - 2, Colour(ColourEntry::RowNumbers));
  cornerArea.Init(x1, y1, x1 + w - 1, y1, Colour(ColourEntry::WindowCorner));
  gridArea.Init(x1 + w, y1 + 1, x2, y2 - 2, Colour(ColourEntry::Normal));
  statusArea.Init(x1, y2 - 1, x2, y2 - 1, Colour(ColourEntry::Normal));
  contentsArea.Init(x1, y2, x2, y2, Colour(ColourEntry::CellContents));

  // A grid wider than the slots allow (a wide terminal) gets more slots.
  const int gridColumns = static_cast<int>(gridArea.x2) - gridArea.x1 + 1;
  if (!initialised()) return;  // laid out once the contents exist
  if (gridColumns / 3 > columnSlots) {
    columnSlots = static_cast<uint8_t>(std::min(gridColumns / 3, MaxColumnSlots));
  }

  SetLeftColumn(visible.topLeft.col);
  SetTopRow(visible.topLeft.row);
  UpdateRightEdge();
  BringCursorIntoView();
}

void SheetWindow::LayoutFromLeft() {
  const int left = visible.topLeft.col;
  int x = gridArea.x1;
  int i = 0;
  int w = ColumnWidth(static_cast<uint16_t>(left));
  for (;;) {
    columnX[i] = static_cast<uint8_t>(std::min(x, MaxGridColumns));
    x += w;
    ++i;
    const int next = left + i > maxColumn ? 0 : ColumnWidth(static_cast<uint16_t>(left + i));
    if (next == 0 || x + next > gridArea.x2 + 1 || i >= columnSlots) break;
    w = next;
  }
  visible.bottomRight.col = static_cast<uint16_t>(left + i - 1);
}

void SheetWindow::LayoutFromRight() {
  const int right = visible.bottomRight.col;
  int positions[MaxGridColumns];
  int x = gridArea.x2 + 1;
  int i = 0;
  int w = ColumnWidth(static_cast<uint16_t>(right));
  for (;;) {
    x -= w;
    positions[i] = x;
    ++i;
    const int next = right - i == 0 ? 0 : ColumnWidth(static_cast<uint16_t>(right - i));
    if (next == 0 || x - next < gridArea.x1 || i >= columnSlots) break;
    w = next;
  }
  visible.topLeft.col = static_cast<uint16_t>(right - i + 1);
  // Pack the columns against the grid's left edge; spare width stays at the right. Stored
  // with index 0 for the left column.
  const int shift = positions[i - 1] - gridArea.x1;
  for (int k = 0; k < i; ++k) {
    columnX[k] = static_cast<uint8_t>(std::min(positions[i - 1 - k] - shift, MaxGridColumns));
  }
}

void SheetWindow::SetLeftColumn(uint16_t column) {
  visible.topLeft.col = std::clamp<uint16_t>(column, 1, maxColumn);
  LayoutFromLeft();
  LayoutFromRight();
}

void SheetWindow::SetRightColumn(uint16_t column) {
  visible.bottomRight.col = std::clamp<uint16_t>(column, 1, maxColumn);
  LayoutFromRight();
  LayoutFromLeft();
}

void SheetWindow::SetTopRow(uint16_t row) {
  int top = std::clamp<int>(row, 1, maxRow);
  int bottom = top + gridRows - 1;
  if (bottom > maxRow) {
    bottom = maxRow;
    top = std::max(1, maxRow - gridRows + 1);
  }
  visible.topLeft.row = static_cast<uint16_t>(top);
  visible.bottomRight.row = static_cast<uint16_t>(bottom);
}

void SheetWindow::SetBottomRow(uint16_t row) {
  int bottom = std::clamp<int>(row, 1, maxRow);
  int top = bottom - gridRows + 1;
  if (top < 1) {
    top = 1;
    bottom = std::min<int>(gridRows, maxRow);
  }
  visible.topLeft.row = static_cast<uint16_t>(top);
  visible.bottomRight.row = static_cast<uint16_t>(bottom);
}

void SheetWindow::UpdateRightEdge() {
  stripArea = gridArea;
  const int right = visible.bottomRight.col;
  const int e = ColumnX(static_cast<uint16_t>(right)) + ColumnWidth(static_cast<uint16_t>(right));
  if (e > gridArea.x2) {
    noStrip = true;
  } else {
    noStrip = false;
    stripArea.x1 = static_cast<uint8_t>(e);
  }
}

bool SheetWindow::BringCursorIntoView() {
  const Block before = visible;
  if (cursor.col > visible.bottomRight.col) {
    SetRightColumn(cursor.col);
  } else if (cursor.col < visible.topLeft.col) {
    SetLeftColumn(cursor.col);
  }
  if (cursor.row > visible.bottomRight.row) {
    SetBottomRow(cursor.row);
  } else if (cursor.row < visible.topLeft.row) {
    SetTopRow(cursor.row);
  }
  if (visible == before) return false;
  UpdateRightEdge();
  return true;
}

uint8_t SheetWindow::ColumnX(uint16_t column) const {
  return columnX[column - visible.topLeft.col];
}

uint8_t SheetWindow::RowY(uint16_t row) const {
  return static_cast<uint8_t>(gridArea.y1 + row - visible.topLeft.row);
}

void SheetWindow::Activate() {
  isCurrent = true;
  DrawTitle();
}

void SheetWindow::Deactivate() {
  isCurrent = false;
  DrawTitle();
}

void SheetWindow::ShowProgress(std::string_view message) { quorex::ShowProgress(message); }

void SheetWindow::ProgressTick() { quorex::ProgressTick(); }

void SheetWindow::ClearProgress() { quorex::ClearProgress(); }

Block SheetWindow::ShownBlock() const { return visible; }

void SheetWindow::RedrawCell(CellPos pos) { DrawCell(pos); }

void SheetWindow::RedrawBlock(const Block& block) { DrawBlock(block); }

void SheetWindow::RecalcShown() { ShowMemory(); }

}  // namespace quorex

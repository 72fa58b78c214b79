// Construction of a sheet's contents and the layout of its window.
//
// Invariants kept here: visible holds whole columns packed from the grid's left edge (the left
// column is always shown, even alone and wider than the grid); columnX[0 .. right - left]
// holds their start columns and right - left < columnSlots; the visible rows fill the grid
// (gridRows rows unless the sheet has fewer) and gridRows <= maxRow.
#include "sheet/spreadsheet.h"

#include <algorithm>

#include "base/memory.h"

namespace quorex {

namespace {

// Digits of a number, plus one: the width of the row-number column.
uint8_t RowNumberWidthFor(uint16_t maxRow) {
  uint8_t digits = 1;
  for (uint32_t n = maxRow; n >= 10; n /= 10) ++digits;
  return static_cast<uint8_t>(digits + 1);
}

// Letters in the name of the last column: 1, plus 1 above 26, above 702 and above 18278.
uint8_t ColumnLettersFor(uint16_t maxColumn) {
  uint8_t letters = 1;
  if (maxColumn > 26) ++letters;
  if (maxColumn > 702) ++letters;
  if (maxColumn > 18278) ++letters;
  return letters;
}

// Chains of the cell table for a declared number of cells: about ten cells a chain.
uint16_t CellChainsFor(uint32_t cellCountHint) {
  return static_cast<uint16_t>(
      std::min<uint32_t>(1000, std::max<uint32_t>(100, cellCountHint / 10)));
}

// The most screen columns a grid can have on the widest terminal.
constexpr int MaxGridColumns = 255;

}  // namespace

Spreadsheet::~Spreadsheet() { Done(); }

bool Spreadsheet::Init(uint32_t cellCountHint, uint16_t maxColumn, uint16_t maxRow,
                       uint8_t maxDecimals, uint8_t defaultWidth) {
  Done();
  // The four tables in their order; a table that cannot be made takes the ones made before
  // it along when this returns.
  CellTable newCells(CellChainsFor(cellCountHint));
  if (!newCells.Valid()) return false;
  WidthTable newWidths(10, defaultWidth);
  if (!newWidths.Valid()) return false;
  OverflowTable newOverflow(OverflowChains);
  if (!newOverflow.Valid()) return false;
  FormatTable newFormats;
  if (!newFormats.Valid()) return false;

  const uint8_t newRowNumberWidth = RowNumberWidthFor(maxRow);
  const uint8_t newGridWidth = static_cast<uint8_t>(80 - newRowNumberWidth);
  // A wider terminal shows more columns than an 80-column screen: the slots follow the grid's
  // real width (SetWindow grows them when a window is wider still).
  const int screenGrid = std::max<int>(80, screenInfo.columns) - newRowNumberWidth;
  const int slots = std::max(newGridWidth / 3, screenGrid / 3);
  auto* positions = static_cast<uint8_t*>(Allocate(static_cast<std::size_t>(slots)));
  if (positions == nullptr) return false;

  cells_ = std::move(newCells);
  widths_ = std::move(newWidths);
  overflow_ = std::move(newOverflow);
  formats_ = std::move(newFormats);
  columnX = positions;
  columnSlots = static_cast<uint8_t>(slots);
  this->maxColumn = maxColumn;
  this->maxRow = maxRow;
  rowNumberWidth = newRowNumberWidth;
  gridWidth = newGridWidth;

  cursor = CellPos{1, 1};
  lastUsed = CellPos{1, 1};
  blockMarked = false;
  fileName.clear();
  fileFormat = FileFormat::Native;
  valuesOnlyAgreed = false;
  formulaDisplay = false;
  autoCalc = false;
  isCurrent = false;
  changed = false;
  visible.topLeft = CellPos{1, 1};
  columnLetters = ColumnLettersFor(maxColumn);
  this->maxDecimals = maxDecimals;
  this->defaultWidth = defaultWidth;
  formulaIndex_.Clear();
  ForgetDependencies();
  formulaIndexComplete_ = true;
  initialised_ = true;
  return true;
}

void Spreadsheet::Done() {
  if (!initialised_) return;
  // Moving a table out leaves the member without chains; the moved-out table frees its
  // contents (every cell, for the cell table) as it goes.
  { CellTable gone(std::move(cells_)); }
  { WidthTable gone(std::move(widths_)); }
  { OverflowTable gone(std::move(overflow_)); }
  { FormatTable gone(std::move(formats_)); }
  Release(columnX);
  columnX = nullptr;
  formulaIndex_.Clear();
  ForgetDependencies();
  initialised_ = false;
}

bool Spreadsheet::ReserveColumnSlots(uint8_t slots) {
  if (slots <= columnSlots && columnX != nullptr) return true;
  auto* positions = static_cast<uint8_t*>(Allocate(slots));
  if (positions == nullptr) return false;
  if (columnX != nullptr) {
    std::copy(columnX, columnX + columnSlots, positions);
    Release(columnX);
  }
  columnX = positions;
  columnSlots = slots;
  return true;
}

void Spreadsheet::SetWindow(uint8_t number, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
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

  // A grid wider than the slots allow (a wide terminal) gets more slots; without memory the
  // window shows as many columns as the old slots hold.
  const int gridColumns = static_cast<int>(gridArea.x2) - gridArea.x1 + 1;
  if (!initialised_) return;  // laid out once the contents exist
  if (gridColumns / 3 > columnSlots) ReserveColumnSlots(static_cast<uint8_t>(gridColumns / 3));

  SetLeftColumn(visible.topLeft.col);
  SetTopRow(visible.topLeft.row);
  UpdateRightEdge();
  BringCursorIntoView();
}

void Spreadsheet::LayoutFromLeft() {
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

void Spreadsheet::LayoutFromRight() {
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

void Spreadsheet::SetLeftColumn(uint16_t column) {
  visible.topLeft.col = std::clamp<uint16_t>(column, 1, maxColumn);
  LayoutFromLeft();
  LayoutFromRight();
}

void Spreadsheet::SetRightColumn(uint16_t column) {
  visible.bottomRight.col = std::clamp<uint16_t>(column, 1, maxColumn);
  LayoutFromRight();
  LayoutFromLeft();
}

void Spreadsheet::SetTopRow(uint16_t row) {
  int top = std::clamp<int>(row, 1, maxRow);
  int bottom = top + gridRows - 1;
  if (bottom > maxRow) {
    bottom = maxRow;
    top = std::max(1, maxRow - gridRows + 1);
  }
  visible.topLeft.row = static_cast<uint16_t>(top);
  visible.bottomRight.row = static_cast<uint16_t>(bottom);
}

void Spreadsheet::SetBottomRow(uint16_t row) {
  int bottom = std::clamp<int>(row, 1, maxRow);
  int top = bottom - gridRows + 1;
  if (top < 1) {
    top = 1;
    bottom = std::min<int>(gridRows, maxRow);
  }
  visible.topLeft.row = static_cast<uint16_t>(top);
  visible.bottomRight.row = static_cast<uint16_t>(bottom);
}

void Spreadsheet::UpdateRightEdge() {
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

bool Spreadsheet::BringCursorIntoView() {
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

uint8_t Spreadsheet::ColumnWidth(uint16_t column) const {
  const uint8_t width = widths_.WidthOf(column);
  return width == 0 ? defaultWidth : width;
}

uint8_t Spreadsheet::ColumnX(uint16_t column) const {
  return columnX[column - visible.topLeft.col];
}

uint8_t Spreadsheet::RowY(uint16_t row) const {
  return static_cast<uint8_t>(gridArea.y1 + row - visible.topLeft.row);
}

void Spreadsheet::Activate() {
  isCurrent = true;
  DrawTitle();
}

void Spreadsheet::Deactivate() {
  isCurrent = false;
  DrawTitle();
}

}  // namespace quorex

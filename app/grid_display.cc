// Drawing a sheet into its window: the cells of the visible range, the column letters, the
// row numbers, the corner, the status and contents rows, and the free-memory figure. Every
// operation draws only its own unit; callers pick the smallest one that covers a change.
#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "app/sheet_window.h"
#include "base/fixed_text.h"
#include "base/memory.h"
#include "base/text_conv.h"
#include "console/screen.h"

namespace quorex {

namespace {

// The attribute of a highlighted cell with its blink bit toggled: how an error value shows
// under the cursor or inside the marked block.
uint8_t Blinking(uint8_t attribute) { return static_cast<uint8_t>(attribute ^ 0x80); }

// The absolute path of a file name, as the status row shows it; the name itself when the
// current directory cannot be had.
std::string FullPath(const std::string& name) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(name, error);
  if (error) return name;
  return path.lexically_normal().string();
}

// The part of a block that lies inside another (the visible range); false when they do not
// meet.
bool Clip(const Block& block, const Block& visible, Block& clipped) {
  clipped.topLeft.col = std::max(block.topLeft.col, visible.topLeft.col);
  clipped.topLeft.row = std::max(block.topLeft.row, visible.topLeft.row);
  clipped.bottomRight.col = std::min(block.bottomRight.col, visible.bottomRight.col);
  clipped.bottomRight.row = std::min(block.bottomRight.row, visible.bottomRight.row);
  return clipped.topLeft.col <= clipped.bottomRight.col &&
         clipped.topLeft.row <= clipped.bottomRight.row;
}

}  // namespace

std::string SheetWindow::CellText(CellPos pos, uint8_t& colour) const {
  bool highlighted = true;
  if (isCurrent && pos == cursor) {
    colour = Colour(ColourEntry::CellCursor);
  } else if (blockMarked && block.Contains(pos)) {
    colour = Colour(ColourEntry::MarkedBlock);
  } else {
    highlighted = false;
  }
  ShownCell shown = ShowCell(pos);
  if (shown.error) {
    colour = highlighted ? Blinking(colour) : Colour(ColourEntry::ErrorValue);
  } else if (!highlighted) {
    colour = Colour(shown.colour);
  }
  return std::move(shown.text);
}

void SheetWindow::DrawCell(CellPos pos) const {
  uint8_t colour = 0;
  const std::string text = CellText(pos, colour);
  WriteAt(text, ColumnX(pos.col), RowY(pos.row), colour);
  ++drawnCells;
}

void SheetWindow::DrawBlock(const Block& block) const {
  Block clipped;
  if (!Clip(block, visible, clipped)) return;
  for (uint32_t row = clipped.topLeft.row; row <= clipped.bottomRight.row; ++row) {
    for (uint32_t col = clipped.topLeft.col; col <= clipped.bottomRight.col; ++col) {
      DrawCell(CellPos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)});
    }
  }
}

void SheetWindow::DrawColumn(uint16_t column) const {
  DrawBlock(Block({column, visible.topLeft.row}, {column, visible.bottomRight.row}));
}

void SheetWindow::DrawRow(uint16_t row) const {
  DrawBlock(Block({visible.topLeft.col, row}, {visible.bottomRight.col, row}));
}

void SheetWindow::DrawBlockChange(const Block& oldBlock, const Block& newBlock) const {
  if (oldBlock == newBlock) return;
  const uint16_t c1 = newBlock.topLeft.col;
  const uint16_t r1 = newBlock.topLeft.row;
  const uint16_t oc2 = oldBlock.bottomRight.col;
  const uint16_t or2 = oldBlock.bottomRight.row;
  const uint16_t nc2 = newBlock.bottomRight.col;
  const uint16_t nr2 = newBlock.bottomRight.row;
  const uint16_t minCol = std::min(oc2, nc2);
  const uint16_t maxCol = std::max(oc2, nc2);
  const uint16_t minRow = std::min(or2, nr2);
  const uint16_t maxRow = std::max(or2, nr2);
  bool drew = false;
  // The strip of columns that joined or left the block, over the rows both share.
  if (oc2 != nc2) {
    DrawBlock(Block({static_cast<uint16_t>(minCol + 1), r1}, {maxCol, minRow}));
    drew = true;
  }
  // The strip of rows that joined or left, over the columns both share.
  if (or2 != nr2) {
    DrawBlock(Block({c1, static_cast<uint16_t>(minRow + 1)}, {minCol, maxRow}));
    drew = true;
  }
  // The corner where both changed; empty when only one of them did.
  if (drew && oc2 != nc2 && or2 != nr2) {
    DrawBlock(Block({static_cast<uint16_t>(minCol + 1), static_cast<uint16_t>(minRow + 1)},
                    {maxCol, maxRow}));
  }
}

void SheetWindow::DrawGrid() const {
  gridArea.Clear();
  DrawBlock(visible);
}

void SheetWindow::DrawColumnHeaders() const {
  headerArea.Clear();
  for (uint32_t col = visible.topLeft.col; col <= visible.bottomRight.col; ++col) {
    const auto c = static_cast<uint16_t>(col);
    WriteAt(CentreText(ColumnLetters(c), ColumnWidth(c)), ColumnX(c), headerArea.y1,
            Colour(ColourEntry::ColumnLetters));
  }
}

void SheetWindow::DrawRowNumbers() const {
  rowNumberArea.Clear();
  for (uint32_t row = visible.topLeft.row; row <= visible.bottomRight.row; ++row) {
    WriteAt(LeftText(RowText(static_cast<uint16_t>(row)), rowNumberWidth), rowNumberArea.x1,
            static_cast<int>(rowNumberArea.y1 + row - visible.topLeft.row),
            Colour(ColourEntry::RowNumbers));
  }
}

void SheetWindow::DrawTitle() const {
  cornerArea.Clear();
  WriteAt(NumberText(number), cornerArea.x1, cornerArea.y1, Colour(ColourEntry::WindowCorner));
  std::string flags;
  flags += isCurrent ? '\x04' : ' ';
  flags += autoCalc ? 'A' : ' ';
  flags += formulaDisplay ? 'F' : ' ';
  WriteColoured(flags, Colour(ColourEntry::WindowCorner));
}

// Shown at every turn of the main loop, also right after a lack of memory: built in fixed
// storage, asking for none.
void SheetWindow::ShowCellInfo() const {
  const Cell* cell = cells().CellAt(cursor);
  FixedText name;
  name.Append(ColumnLetters(cursor.col)).Append(RowText(cursor.row)).Append(" ");
  name.Append(cell->TypeName());
  WriteAt(LeftText(name, 19), statusArea.x1, statusArea.y1, Colour(ColourEntry::CellName));
  contentsArea.Clear();
  WriteAt(LeftText(cell->ContentsText(maxDecimals, formulaDisplay, ScreenState().columns),
                   ScreenState().columns),
          contentsArea.x1, contentsArea.y1, Colour(ColourEntry::CellContents));
}

void SheetWindow::SetChanged(bool flag) {
  MarkChanged(flag);
  ShowChangedMark();
}

void SheetWindow::ShowChangedMark() const {
  WriteAt(changed ? "*" : " ", statusArea.x1 + 19, statusArea.y1, Colour(ColourEntry::ChangedMark));
}

void SheetWindow::ShowFileName() const {
  const int field = std::max(0, static_cast<int>(statusArea.x2) - statusArea.x1 - 20);
  // The absolute path needs memory; without it the name is shown as typed.
  FixedText text;
  try {
    text.Append(fileName.empty() ? std::string("No file") : FullPath(fileName));
  } catch (const std::bad_alloc&) {
    text.Append(fileName);
  }
  WriteAt(FilledText(text.view().substr(0, 79), ' ', field), statusArea.x1 + 21, statusArea.y1,
          Colour(ColourEntry::FileName));
}

void SheetWindow::ShowMemory() const {
  WriteAt(RightText(MemoryText(AvailableMemory()), 6), ScreenState().columns - 5, 1,
          Colour(ColourEntry::MemoryFigure));
}

void SheetWindow::Redraw() const {
  DrawColumnHeaders();
  DrawRowNumbers();
  DrawTitle();
  DrawGrid();
  ShowMemory();
  ShowCellInfo();
  ShowFileName();
  // SetChanged only shows the mark here; the flag keeps its value.
  WriteAt(changed ? "*" : " ", statusArea.x1 + 19, statusArea.y1, Colour(ColourEntry::ChangedMark));
}

void SheetWindow::ToggleFormulaDisplay() {
  formulaDisplay = !formulaDisplay;
  DrawTitle();
  RefreshFormulaSpans();
  DrawGrid();
  ShowMemory();
}

}  // namespace quorex

// Construction of a sheet's contents, its column widths and the texts its cells show.
#include "sheet/spreadsheet.h"

#include <algorithm>

#include "base/memory.h"
#include "base/text_conv.h"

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

  cells_ = std::move(newCells);
  widths_ = std::move(newWidths);
  overflow_ = std::move(newOverflow);
  formats_ = std::move(newFormats);
  this->maxColumn = maxColumn;
  this->maxRow = maxRow;
  rowNumberWidth = newRowNumberWidth;
  gridWidth = newGridWidth;

  lastUsed = CellPos{1, 1};
  fileName.clear();
  fileFormat = FileFormat::Native;
  valuesOnlyAgreed = false;
  formulaDisplay = false;
  autoCalc = false;
  changed = false;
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
  formulaIndex_.Clear();
  ForgetDependencies();
  initialised_ = false;
}

uint8_t Spreadsheet::ColumnWidth(uint16_t column) const {
  const uint8_t width = widths_.WidthOf(column);
  return width == 0 ? defaultWidth : width;
}

bool Spreadsheet::LoadColumnWidth(uint16_t column, uint8_t width) {
  if (column == 0 || width < 3 || width > 74 || width == defaultWidth) return true;
  return widths_.SetWidth(column, width);
}

Spreadsheet::ShownCell Spreadsheet::ShowCell(CellPos pos) const {
  const uint8_t width = ColumnWidth(pos.col);
  const Cell* cell = cells_.CellAt(pos);
  if (cell->HasError()) {
    return {JustifyText("ERROR", width, ErrorFormat.justify()), ColourEntry::ErrorValue, true};
  }
  const CellDisplay shown =
      cell->DisplayText(overflow_, formats_, widths_, pos, formulaDisplay, 1, width);
  const int justify = cell->Format(formats_, formulaDisplay).justify();
  const int rest = std::max(0, static_cast<int>(width) - static_cast<int>(shown.prefix.size()));
  return {CutText(shown.prefix, width) + JustifyText(shown.text, rest, justify), shown.colour,
          false};
}

void Spreadsheet::RefreshFormulaSpans() {
  // Formula texts are usually wider or narrower than their values: their spans change.
  for (Cell* cell = cells_.FirstCell(); cell != nullptr; cell = cells_.NextCell()) {
    if (!cell->IsFormula()) continue;
    if (!overflow_.SetOverflow(cell, OverflowOf(cell))) break;
  }
}

uint16_t Spreadsheet::OverflowOf(const Cell* cell) const {
  return cell->OverflowColumns(cells_, formats_, widths_, lastUsed, maxColumn, formulaDisplay);
}

void Spreadsheet::MarkChanged(bool flag) {
  changed = flag;
  // The history remembers which of its states is the one on disk.
  if (flag) {
    history_.MarkUnsaved();
  } else {
    history_.MarkSaved();
  }
}

SheetObserver& QuietObserver() {
  static SheetObserver quiet;
  return quiet;
}

}  // namespace quorex

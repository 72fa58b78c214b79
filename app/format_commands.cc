// The format dialog and the format commands.
#include "app/format_commands.h"

#include <optional>

#include "app/application.h"
#include "app/cell_commands.h"
#include "cells/cell.h"
#include "console/prompts.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

// The overflow width of a cell of the sheet, with the sheet's tables and flags.
uint16_t OverflowWidth(const Spreadsheet& sheet, const Cell& cell) {
  return cell.OverflowColumns(sheet.cells, sheet.formats, sheet.widths, sheet.lastUsed,
                              sheet.maxColumn, sheet.formulaDisplay);
}

// A format changes how wide a number's text is, so the spans of the cells inside the block
// are computed again. An empty position has no span of its own: a neighbour's text running
// over it is left alone.
void RefreshOverflow(Spreadsheet& sheet, const Block& block) {
  for (Cell* cell = sheet.cells.FirstCell(); cell != nullptr; cell = sheet.cells.NextCell()) {
    if (block.Contains(cell->pos)) sheet.overflow.SetOverflow(cell, OverflowWidth(sheet, *cell));
  }
}

// What the block commands share: the formats of the block were changed (perhaps only part-way,
// when memory ran out, which changes the table all the same), so the sheet is marked changed,
// the spans follow and the grid is redrawn.
void ShowBlockFormats(Spreadsheet& sheet) {
  sheet.SetChanged(true);
  RefreshOverflow(sheet, sheet.block);
  sheet.DrawGrid();
  sheet.ShowMemory();
}

}  // namespace

bool AskFormat(uint8_t maxDecimals, CellFormat& format) {
  const YesNoAnswer dollar = AskYesNo("Dollar format");
  if (dollar.cancelled) return false;
  int decimals = 2;
  int justify = JustifyRight;
  if (!dollar.yes) {
    const NumberAnswer places = AskNumber("Number of decimal places", 0, maxDecimals);
    if (!places.ok) return false;
    decimals = places.number;
    const KeyAnswer side = AskKey("Justification - (L)eft, (C)enter, (R)ight", "LCR");
    if (side.cancelled) return false;
    justify = side.key == 'L' ? JustifyLeft : side.key == 'C' ? JustifyCentre : JustifyRight;
  }
  const YesNoAnswer commas = AskYesNo("Put commas in numbers");
  if (commas.cancelled) return false;
  format = CellFormat::Of(decimals, justify, dollar.yes, commas.yes);
  return true;
}

void FormatCurrentCell() {
  Spreadsheet* sheet = application.currentSheet;
  if (sheet == nullptr) return;
  CellFormat format;
  if (!AskFormat(sheet->maxDecimals, format)) return;
  const CellPos pos = sheet->cursor;
  const std::optional<CellFormat> before = sheet->formats.FormatAt(pos);
  // A failed store that left the table as it was needs nothing more; one that changed it
  // part-way is shown like a stored one.
  if (!sheet->formats.SetFormat(pos, pos, format) && sheet->formats.FormatAt(pos) == before) {
    return;
  }
  sheet->SetChanged(true);
  Cell* cell = sheet->cells.CellAt(pos);
  if (cell != sharedEmptyCell) sheet->overflow.SetOverflow(cell, OverflowWidth(*sheet, *cell));
  RedrawCursorRow(*sheet);
  sheet->ShowMemory();
}

void FormatBlock() {
  Spreadsheet* sheet = application.currentSheet;
  if (sheet == nullptr || !sheet->blockMarked) return;
  CellFormat format;
  if (!AskFormat(sheet->maxDecimals, format)) return;
  sheet->formats.SetFormat(sheet->block.topLeft, sheet->block.bottomRight, format);
  ShowBlockFormats(*sheet);
}

void RestoreBlockFormat() {
  Spreadsheet* sheet = application.currentSheet;
  if (sheet == nullptr || !sheet->blockMarked) return;
  sheet->formats.ClearFormats(sheet->block.topLeft, sheet->block.bottomRight);
  ShowBlockFormats(*sheet);
}

}  // namespace quorex

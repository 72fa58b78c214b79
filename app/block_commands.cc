// Block Delete and Block Copy.
#include "app/block_commands.h"

#include <cstdint>

#include "app/application.h"
#include "app/cursor_moves.h"
#include "app/sheet_windows.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "console/cell_prompts.h"
#include "console/message_line.h"
#include "console/prompts.h"
#include "formula/reference_shift.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

// What the copy walk needs besides the two sheets.
struct CopyPlan {
  Block from;             // the source block in the source sheet
  CellPos to;             // where its top-left cell goes in the destination sheet
  bool columnsLiterally;  // formula column references stay as written
  bool rowsLiterally;     // formula row references stay as written
};

// Copies the block cell by cell, row by row, each row from left to right. Each source cell is
// read just before its destination is written, so where the two overlap in one sheet a cell
// already written is read again as a source; reading it before the destination is emptied
// keeps a cell that is copied onto itself. Returns whether anything changed. Stops at the
// first cell that cannot be copied for lack of memory.
//
// Positions where the source and the destination are both beyond their sheets' used extent
// hold no cells and change nothing; as lastUsed only grows by a store, the walk leaves a row,
// or stops, as soon as every position that is left is such a one. So a block reaching the
// sheet's far edges costs no more than its part within the used extents.
bool CopyCells(Spreadsheet& source, Spreadsheet& dest, const CopyPlan& plan) {
  const int32_t dc = int32_t{plan.to.col} - plan.from.topLeft.col;
  const int32_t dr = int32_t{plan.to.row} - plan.from.topLeft.row;
  TextBuffer text;  // the cell text handed from source to destination
  bool changed = false;
  for (int32_t r = plan.from.topLeft.row; r <= plan.from.bottomRight.row; ++r) {
    const int32_t destRow = r + dr;
    if (destRow > dest.maxRow) break;
    if (r > source.lastUsed.row && destRow > dest.lastUsed.row) break;
    for (int32_t c = plan.from.topLeft.col; c <= plan.from.bottomRight.col; ++c) {
      const int32_t destCol = c + dc;
      if (destCol > dest.maxColumn) break;
      const bool sourceBeyond = r > source.lastUsed.row || c > source.lastUsed.col;
      const bool destBeyond = destRow > dest.lastUsed.row || destCol > dest.lastUsed.col;
      if (sourceBeyond && destBeyond) break;

      const CellPos from{static_cast<uint16_t>(c), static_cast<uint16_t>(r)};
      const CellPos to{static_cast<uint16_t>(destCol), static_cast<uint16_t>(destRow)};
      const Cell* cell = source.cells.CellAt(from);
      const bool hasCell = cell != sharedEmptyCell;
      CellKind kind = CellKind::Empty;
      bool error = false;
      Real value = 0;
      if (hasCell) {
        kind = cell->Kind();
        error = cell->HasError();
        value = cell->Value();
        text.Delete(1, text.Length());
        cell->CopyText(text);
        const bool needsText =
            kind == CellKind::Text || kind == CellKind::Formula || kind == CellKind::Repeat;
        if (needsText && text.Length() == 0) return changed;  // the copy of the text failed
      }

      bool deleted = false;
      dest.DeleteCell(to, deleted);
      if (deleted) changed = true;
      if (!hasCell) continue;
      changed = true;
      if (!dest.StoreCell(kind, to, error, value, text)) return changed;

      if (plan.columnsLiterally && plan.rowsLiterally) continue;
      Cell* stored = dest.cells.CellAt(to);
      if (!stored->IsFormula()) continue;
      auto* formula = dynamic_cast<FormulaCell*>(stored);
      if (formula == nullptr) continue;
      if (!plan.columnsLiterally) ShiftColumns(*formula, dc, source.maxColumn, source.maxRow);
      if (!plan.rowsLiterally) ShiftRows(*formula, dr, source.maxColumn, source.maxRow);
      // A formula shown as its text may now be wider or narrower.
      if (dest.formulaDisplay) {
        dest.overflow.SetOverflow(
            stored, stored->OverflowColumns(dest.cells, dest.formats, dest.widths, dest.lastUsed,
                                            dest.maxColumn, dest.formulaDisplay));
      }
    }
  }
  return changed;
}

}  // namespace

void DeleteMarkedBlock() {
  Spreadsheet* sheet = application.currentSheet;
  if (sheet == nullptr || !sheet->blockMarked) return;
  bool deleted = false;
  sheet->DeleteBlock(sheet->block, deleted);
  if (!deleted) {
    CancelBlockMark(*sheet);
    return;
  }
  sheet->blockMarked = false;  // the grid redraw below shows it
  sheet->UpdateExtent(sheet->lastUsed);
  sheet->SetChanged(true);
  if (sheet->autoCalc) sheet->Recalc(false);
  sheet->ShowMemory();
  sheet->DrawGrid();
}

void CopyBlock() {
  Spreadsheet* source = application.currentSheet;
  if (source == nullptr || !source->blockMarked) return;

  int32_t number = 0;
  if (application.sheetCount > 1) {
    const NumberAnswer answer =
        AskNumber("Copy to spreadsheet number (0 = current)", 0, application.sheetCount);
    if (!answer.ok) return;
    number = answer.number;
  }
  const CellAnswer to = AskCell("Copy to cell", source->maxColumn, source->maxRow,
                                source->columnLetters, source->rowNumberWidth);
  if (!to.ok) return;
  const YesNoAnswer columns = AskYesNo("Copy formula columns literally");
  if (columns.cancelled) return;
  const YesNoAnswer rows = AskYesNo("Copy formula rows literally");
  if (rows.cancelled) return;

  ShowProgress("Copying block");
  Spreadsheet* dest = number == 0 ? source : SheetNumber(static_cast<uint8_t>(number));
  if (dest == nullptr) dest = source;
  const bool changed = CopyCells(*source, *dest, {source->block, to.pos, columns.yes, rows.yes});

  if (changed) {
    if (number == 0) source->blockMarked = false;  // the grid redraw below shows it
    dest->UpdateExtent(dest->lastUsed);
    dest->SetChanged(true);
    if (dest->autoCalc) dest->Recalc(false);
    dest->DrawGrid();
    dest->ShowMemory();
    if (number != 0) CancelBlockMark(*source);
  } else {
    CancelBlockMark(*source);
  }
  ClearProgress();
}

}  // namespace quorex

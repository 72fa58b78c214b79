// Block Delete and Block Copy.
#include "app/block_commands.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <queue>
#include <vector>

#include "app/application.h"
#include "app/cursor_moves.h"
#include "app/sheet_windows.h"
#include "cells/cell.h"
#include "console/cell_prompts.h"
#include "console/message_line.h"
#include "console/prompts.h"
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

// A position as a number that sorts in walk order: rows outer, columns inner.
uint32_t WalkKey(int32_t col, int32_t row) {
  return static_cast<uint32_t>(row) << 16 | static_cast<uint32_t>(col);
}

// Copies the block position by position, row by row, each row from left to right; positions
// whose destination lies past the destination's last column or row are skipped. Each source
// cell is read just before its destination is written, so where the two overlap in one sheet
// a cell already written is read again as a source. Returns whether anything changed. Stops at
// the first cell that cannot be copied for lack of memory.
//
// Only positions where the source or the destination holds a cell do anything, so the walk
// visits just those, in walk order: the source cells in the block, the positions whose
// destination holds a cell, and (within one sheet) each destination written inside the block
// ahead of the walk, which is then read as a source in its turn. A block reaching the far
// edges of the sheet thus costs what its cells cost, not what its area does.
bool CopyCells(Spreadsheet& source, Spreadsheet& dest, const CopyPlan& plan) {
  const int32_t dc = int32_t{plan.to.col} - plan.from.topLeft.col;
  const int32_t dr = int32_t{plan.to.row} - plan.from.topLeft.row;
  // The part of the block whose destination lies within the destination sheet.
  const int32_t left = plan.from.topLeft.col;
  const int32_t top = plan.from.topLeft.row;
  const int32_t right = std::min<int32_t>(plan.from.bottomRight.col, dest.maxColumn - dc);
  const int32_t bottom = std::min<int32_t>(plan.from.bottomRight.row, dest.maxRow - dr);
  if (right < left || bottom < top) return false;
  const auto inside = [&](int32_t col, int32_t row) {
    return col >= left && col <= right && row >= top && row <= bottom;
  };

  std::vector<uint32_t> walk;  // the positions known at the start, in walk order
  std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> ahead;  // written later
  try {
    source.cells().VisitCells([&](const Cell* cell) {
      if (inside(cell->pos.col, cell->pos.row)) {
        walk.push_back(WalkKey(cell->pos.col, cell->pos.row));
      }
    });
    dest.cells().VisitCells([&](const Cell* cell) {
      const int32_t col = cell->pos.col - dc;
      const int32_t row = cell->pos.row - dr;
      if (inside(col, row)) walk.push_back(WalkKey(col, row));
    });
  } catch (const std::bad_alloc&) {
    ShowError("Out of memory");
    return false;
  }
  std::sort(walk.begin(), walk.end());

  CellContents contents;  // what is handed from each source cell to its destination
  bool changed = false;
  std::size_t next = 0;
  uint32_t previous = 0;  // no position has key 0
  while (next < walk.size() || !ahead.empty()) {
    uint32_t key;
    if (!ahead.empty() && (next == walk.size() || ahead.top() < walk[next])) {
      key = ahead.top();
      ahead.pop();
    } else {
      key = walk[next++];
    }
    if (key == previous) continue;  // keys come in order, so a repeat follows at once
    previous = key;
    const CellPos from{static_cast<uint16_t>(key & 0xFFFF), static_cast<uint16_t>(key >> 16)};
    const CellPos to{static_cast<uint16_t>(from.col + dc), static_cast<uint16_t>(from.row + dr)};
    const Spreadsheet::CopyResult step =
        dest.CopyCellFrom(source, from, to, plan.columnsLiterally, plan.rowsLiterally, contents);
    if (step == Spreadsheet::CopyResult::OutOfMemory) break;
    if (step == Spreadsheet::CopyResult::Nothing) continue;
    changed = true;
    // A cell written inside the block ahead of the walk is a source still to be read.
    if (step == Spreadsheet::CopyResult::Stored && &dest == &source && inside(to.col, to.row) &&
        WalkKey(to.col, to.row) > key) {
      try {
        ahead.push(WalkKey(to.col, to.row));
      } catch (const std::bad_alloc&) {
        ShowError("Out of memory");
        break;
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
  if (sheet->autoCalc) sheet->Recalc(false, ShowError);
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
    if (dest->autoCalc) dest->Recalc(false, ShowError);
    dest->DrawGrid();
    dest->ShowMemory();
    if (number != 0) CancelBlockMark(*source);
  } else {
    CancelBlockMark(*source);
  }
  ClearProgress();
}

}  // namespace quorex

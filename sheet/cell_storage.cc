// Putting cells into a sheet and taking them out, keeping the used extent (lastUsed), the
// overflow spans and the formula index consistent with the cells.
//
// Invariants: every stored cell lies within (1, 1) .. lastUsed; a span in `overflow_` covers
// its owner's row from the owner's column to its last column and no other cell's position;
// every formula cell's position is in formulaIndex_. Debug builds assert the first two at the
// end of each filing and unfiling, for the position it touched.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>

#include "base/memory.h"
#include "base/stop_request.h"
#include "cells/cell.h"
#include "formula/formula_parser.h"
#include "sheet/number_width.h"
#include "sheet/spreadsheet.h"
#include "sheet/storage_check.h"

namespace quorex {

namespace {

// A new cell of one of the four stored kinds, or null when memory ran out or the kind is
// none of them.
Owned<Cell> MakeCell(CellKind kind, CellPos pos, bool error, Real value, const TextBuffer& text) {
  switch (kind) {
    case CellKind::Value:
      return MakeOwned<ValueCell>(pos, error, value);
    case CellKind::Text:
      return TextCell::Make(pos, text);
    case CellKind::Formula:
      return FormulaCell::Make(pos, error, value, text);
    case CellKind::Repeat:
      // Entered as a backslash and the fill character.
      return MakeOwned<RepeatCell>(pos, text.Length() >= 2 ? text.Char(2) : ' ');
    case CellKind::Empty:
      break;
  }
  return nullptr;
}

}  // namespace

bool Spreadsheet::StoreCell(CellKind kind, CellPos pos, bool error, Real value,
                            const TextBuffer& text) {
  Owned<Cell> owned = MakeCell(kind, pos, error, value, text);
  if (owned == nullptr) return false;
  // The position is empty before the store (callers delete first): that is what an undo puts
  // back.
  history_.KeepCell(pos, nullptr);
  return FileCell(owned, true);
}

bool Spreadsheet::FileCell(Owned<Cell>& owned, bool allOrNothing) {
  const CellPos pos = owned->pos;
  const AtExit check([&] { assert(StorageSoundAt(cells_, overflow_, lastUsed, pos)); });
  NoteWritten(pos);
  // Listing the position first keeps the index complete; a listing left behind by a later
  // failure is dropped by the next recalculation.
  // An index already incomplete is rebuilt whole by the next recalculation: filing many cells
  // (a redo) then asks for no room in it, instead of failing again for every formula.
  if (owned->IsFormula() && (allOrNothing || formulaIndexComplete_) && !formulaIndex_.Insert(pos)) {
    if (allOrNothing) return false;
    formulaIndexComplete_ = false;
  }

  // The span of another cell that runs over pos, and how far it ran before.
  Cell* const other = overflow_.OverflowOwner(pos);
  const uint16_t otherBefore = other != sharedEmptyCell ? OverflowOf(other) : 0;

  Cell* const cell = owned.get();
  if (!cells_.AddCell(owned)) return false;
  const CellPos oldLastUsed = lastUsed;
  lastUsed.col = std::max(lastUsed.col, pos.col);
  lastUsed.row = std::max(lastUsed.row, pos.row);

  const uint16_t n = SpanOf(cell);
  if (other != sharedEmptyCell) {
    // The other text now stops before the new cell.
    const uint16_t otherNow = OverflowOf(other);
    if (otherNow == 0) {
      // The other cell is the left neighbour and loses its span: the new cell takes the span
      // over in place (replacing the span that covers pos needs no memory), or it goes.
      if (n > 0) {
        overflow_.SetOverflow(cell, n);
      } else {
        overflow_.RemoveOverflow(pos);
      }
      return true;
    }
    overflow_.SetOverflow(other, otherNow);  // shortens a span in place
  }
  if (n > 0 && !overflow_.SetOverflow(cell, n) && allOrNothing) {
    // No memory for the new span: everything as before the call.
    if (other != sharedEmptyCell) overflow_.SetOverflow(other, otherBefore);
    lastUsed = oldLastUsed;
    owned = cells_.RemoveCell(pos);
    return false;
  }
  return true;
}

Owned<Cell> Spreadsheet::UnfileCell(CellPos pos) {
  const AtExit check([&] { assert(StorageSoundAt(cells_, overflow_, lastUsed, pos)); });
  Owned<Cell> cell = cells_.RemoveCell(pos);
  if (cell == nullptr) return cell;
  NoteWritten(pos);
  // The span goes before its owner: finding it reads the owner's position.
  overflow_.RemoveOverflow(pos);
  if (pos.col > 1) {
    // A text to the left that stopped at the cell may now run on into its position.
    const CellPos left{static_cast<uint16_t>(pos.col - 1), pos.row};
    Cell* c = overflow_.OverflowOwner(left);
    if (c == sharedEmptyCell) c = cells_.CellAt(left);
    if (c != sharedEmptyCell) overflow_.SetOverflow(c, SpanOf(c));
  }
  return cell;
}

void Spreadsheet::DeleteCell(CellPos pos, bool& deleted) {
  Owned<Cell> cell = UnfileCell(pos);
  deleted = cell != nullptr;
  // An open step of the history keeps the cell as it is; otherwise it is destroyed.
  if (deleted) history_.KeepCell(pos, std::move(cell));
}

void Spreadsheet::DeleteBlock(const Block& block, bool& deleted) {
  observer_->ShowProgress("Deleting block");
  deleted = false;
  // The table's iteration does not survive the removal of its current cell, but it does the
  // removal of a cell already passed: each cell found in the block is deleted once the
  // iteration has moved past it.
  bool pending = false;
  CellPos pendingPos;
  const auto deletePending = [&] {
    bool d = false;
    DeleteCell(pendingPos, d);
    deleted = deleted || d;
  };
  if (history_.Recording()) {
    // The step takes every deleted cell: room for them all is made once.
    std::size_t inside = 0;
    cells_.VisitCells([&](const Cell* cell) { inside += block.Contains(cell->pos) ? 1 : 0; });
    history_.ReserveCells(inside);
  }
  for (Cell* cell = cells_.FirstCell(); cell != nullptr; cell = cells_.NextCell()) {
    observer_->ProgressTick();
    // A stop request (the terminal gone) ends the deletion: the cells passed are deleted.
    if (StopRequested()) break;
    if (!block.Contains(cell->pos)) continue;
    if (pending) deletePending();
    pending = true;
    pendingPos = cell->pos;
  }
  if (pending) deletePending();
  observer_->ClearProgress();
}

void Spreadsheet::UpdateExtent(CellPos pos) {
  bool colDone = pos.col < lastUsed.col;
  bool rowDone = pos.row < lastUsed.row;
  if (colDone && rowDone) return;
  if (!colDone) lastUsed.col = 1;
  if (!rowDone) lastUsed.row = 1;
  for (Cell* cell = cells_.FirstCell(); cell != nullptr; cell = cells_.NextCell()) {
    if (!colDone && cell->pos.col > lastUsed.col) {
      lastUsed.col = cell->pos.col;
      colDone = cell->pos.col == pos.col;
      if (colDone && rowDone) break;
    }
    if (!rowDone && cell->pos.row > lastUsed.row) {
      lastUsed.row = cell->pos.row;
      rowDone = cell->pos.row == pos.row;
      if (colDone && rowDone) break;
    }
  }
}

uint16_t Spreadsheet::SpanOf(const Cell* cell) const {
  // A number (a value, or a formula's result while results are shown) runs over nothing when
  // it surely fits its own column or its next column holds a cell, and its width can mostly
  // be told without making its text.
  const CellKind kind = cell->Kind();
  const bool number = (kind == CellKind::Value || (kind == CellKind::Formula && !formulaDisplay)) &&
                      !cell->HasError();
  if (number) {
    const CellPos pos = cell->pos;
    const CellFormat format = cell->Format(formats_, false);
    if (NumberWidthBound(cell->Value(), format) <= ColumnWidth(pos.col)) return 0;
    const int width = NumberWidthExact(cell->Value(), format);
    if (width >= 0) return TextOverflowColumns(pos, width, cells_, widths_, maxColumn);
    if (pos.col + 1 >= maxColumn ||
        cells_.CellAt(CellPos{static_cast<uint16_t>(pos.col + 1), pos.row}) != sharedEmptyCell) {
      return 0;
    }
  }
  return OverflowOf(cell);
}

Cell* Spreadsheet::AddAllSpans(bool formulas) {
  // The spans follow from the set of cells alone, whatever order they are worked out in.
  Cell* failed = nullptr;
  cells_.VisitCellsAsPlaced([&](Cell* cell) {
    observer_->ProgressTick();
    if (!formulas && cell->IsFormula()) return true;
    const uint16_t n = SpanOf(cell);
    if (!overflow_.AddOverflow(cell, n)) {
      failed = cell;
      return false;
    }
    // A span that ran over the cell's position stops before it (none can while no span was
    // stored yet).
    if (n != 0 || overflow_.Count() == 0) return true;
    Cell* owner = overflow_.OverflowOwner(cell->pos);
    if (owner != sharedEmptyCell && owner != cell) overflow_.SetOverflow(owner, OverflowOf(owner));
    return true;
  });
  return failed;
}

void Spreadsheet::RebuildOverflow(bool formulas) {
  if (Cell* failed = keepsSpans ? AddAllSpans(formulas) : nullptr; failed != nullptr) {
    // Without memory for its span the cell cannot be shown right: it is dropped, and the
    // remaining cells show their texts in their own columns only.
    const CellPos pos = failed->pos;
    overflow_.RemoveOverflow(pos);
    Owned<Cell> dropped = cells_.RemoveCell(pos);
  }
  RebuildFormulaIndex();
}

Spreadsheet::EntryResult Spreadsheet::EnterText(CellPos pos, TextBuffer& text) {
  EntryResult result;
  // A fresh parse each time: the parser's state from a failed attempt must not carry over.
  FormulaParser& parser = compiled_.Parser();
  parser.Init(cells_, text, maxColumn, maxRow);
  const ParseResult parsed = parser.Parse();
  if (!parsed.ok()) {
    result.error = parsed.error;
    result.errorPosition = parsed.position;
    return result;
  }
  CellContents old;                                            // what puts the replaced cell back
  if (!CopyContents(*cells_.CellAt(pos), old)) return result;  // nothing touched yet
  bool deleted = false;
  DeleteCell(pos, deleted);
  if (StoreCell(parsed.kind, pos, parsed.valueError, parsed.value, text)) {
    result.changed = true;
  } else if (deleted) {
    result.changed = !StoreCell(old.kind, pos, old.error, old.value, old.text);
  }
  return result;
}

void Spreadsheet::RefreshSpans(const Block& block) {
  // An empty position has no span of its own: only the block's cells are computed again.
  if (block.topLeft == block.bottomRight) {
    Cell* cell = cells_.CellAt(block.topLeft);
    if (cell != sharedEmptyCell) overflow_.SetOverflow(cell, OverflowOf(cell));
    return;
  }
  for (Cell* cell = cells_.FirstCell(); cell != nullptr; cell = cells_.NextCell()) {
    if (block.Contains(cell->pos)) overflow_.SetOverflow(cell, OverflowOf(cell));
  }
}

bool Spreadsheet::SetFormat(const Block& block, CellFormat format) {
  history_.KeepFormats(formats_, block);
  const uint64_t before = formats_.Changes();
  const bool stored = formats_.SetFormat(block.topLeft, block.bottomRight, format);
  if (formats_.Changes() == before) return stored;
  RefreshSpans(block);
  return true;
}

bool Spreadsheet::ClearFormats(const Block& block) {
  history_.KeepFormats(formats_, block);
  const uint64_t before = formats_.Changes();
  const bool cleared = formats_.ClearFormats(block.topLeft, block.bottomRight);
  if (formats_.Changes() == before) return cleared;
  RefreshSpans(block);
  return true;
}

bool Spreadsheet::RebuildFormulaIndex() {
  ForgetDependencies();
  formulaIndex_.Clear();
  formulaIndexComplete_ = true;
  // Just after a load the cells come in the index's own order, and the sort finds nothing to do.
  cells_.VisitCellsAsPlaced([&](Cell* cell) {
    if (cell->IsFormula() && !formulaIndex_.Record(cell->pos, cell)) formulaIndexComplete_ = false;
    return formulaIndexComplete_;
  });
  formulaIndex_.Sort();
  if (!formulaIndexComplete_) {
    formulaIndex_.Clear();
    return false;
  }
  // The index records the very cells it lists: the next pass need not look them up.
  formulaIndex_.SetCellsMark(cells_.Removals());
  return true;
}

}  // namespace quorex

// The rebuild behind a column or row insertion or deletion, done in memory.
//
// Moving entries changes the keys the tables file them under, so every table is built anew:
// the width and format tables from the moved entries, the cell table by moving the cells
// themselves (each carries its own link, so that needs no memory), the formula index afresh,
// and every formula recalculated with its shifted text. A span follows from its row alone (the
// cells in it and the column widths): a row operation moves the spans with their cells, and
// the index the widths they were set for; a column operation works them out again.
//
// All or nothing: everything that needs memory and can still be undone without any is made
// first, beside the old state (new formula texts, tables and index). Then the cells move and
// the new tables take the old ones' places; what may still fail after that point (the spans,
// the recalculation's spans) is undone by moving the cells back and putting the old tables,
// texts and results back, none of which asks for memory.
#include <algorithm>
#include <cstddef>
#include <new>
#include <optional>
#include <utility>

#include "base/memory.h"
#include "base/stop_request.h"
#include "cells/cell.h"
#include "formula/compiled_line_shift.h"
#include "formula/reference_shift.h"
#include "sheet/formula_moves.h"
#include "sheet/spreadsheet.h"

namespace quorex {

bool Spreadsheet::MoveLines(const LineShift& shift, ShowErrorAndWait showError) {
  const bool columns = shift.axis == LineAxis::Column;

  // Whether the dependency index moves with the cells, so that the recalculation after the
  // move computes only the formulas whose results the move can change: it must be built (it
  // is here, when the last pass was complete and it is not yet), and the spans must stay as
  // right as that pass left them, which they do unless formulas are shown.
  const bool keepDependencies =
      !formulaDisplay && ChangesTracked() && (dependenciesBuilt_ || BuildDependencies());

  // The formulas: results kept, texts shifted beside the old ones, and the new index listing
  // their new positions (in the old order, which the move keeps). They are found through the
  // index when it is complete, in row order and through the cells it recorded while those
  // are good; otherwise through the whole table.
  const bool listed = formulaIndexComplete_;
  std::size_t capacity = 0;
  if (listed) {
    capacity = formulaIndex_.size();  // a superset of the formula cells
  } else {
    for (Cell* cell = cells_.FirstCell(); cell != nullptr; cell = cells_.NextCell()) {
      if (cell->IsFormula()) ++capacity;
    }
  }
  FormulaMoves moves(capacity);
  FormulaIndex index;
  if (!moves.Valid() || !index.Reserve(capacity)) return false;
  // Formulas are not shown after the move: spans set for formula texts do not stay.
  const bool keepSpans = !columns && !formulaDisplay;
  const bool spansKept = keepSpans && listed && formulaIndex_.SpansMarked(LayoutMark());
  const auto take = [&](Cell* cell, const FormulaIndex::Entry* record) {
    observer_->ProgressTick();
    // A stop request (the terminal gone) abandons the operation before anything moved, as
    // lack of memory does: the sheet stays as it was for the rescue file.
    if (StopRequested()) return false;
    auto* formula = static_cast<FormulaCell*>(cell);
    FormulaMove& move = moves.Add();
    move.cell = formula;
    move.error = formula->HasError();
    move.value = formula->Value();
    const LineShiftResult result = ShiftLineReferences(std::as_const(*formula).FormulaText(), shift,
                                                       maxColumn, maxRow, move.text);
    move.shifted = result == LineShiftResult::Shifted;
    // The compiled form follows, so that the recalculation need not compile it again.
    if (move.shifted) move.form = ShiftCompiled(formula->Compiled(), shift);
    const CellPos to = shift.Moved(cell->pos);
    // Room was made for every entry: the index cannot fail here.
    if (to.col != 0 && !listed) index.Insert(to);
    if (to.col != 0 && listed) {
      const bool recorded = spansKept && record->cell == cell;
      index.Append(to, cell, recorded ? record->width : FormulaIndex::NoWidth,
                   recorded ? record->span : 0);
    }
    return result != LineShiftResult::NoMemory;
  };
  bool shifted = true;
  if (listed) {
    const bool trusted = formulaIndex_.CellsMarked(cells_.Removals());
    formulaIndex_.Compact([&](CellPos pos, FormulaIndex::Entry& entry, Cell*, Cell* far) {
      if (!shifted) return true;
      if (trusted && far != nullptr) {
        __builtin_prefetch(static_cast<const FormulaCell*>(far)->FormulaText().View().data());
      }
      Cell* const cell = trusted && entry.cell != nullptr && entry.cell->pos == pos
                             ? entry.cell
                             : cells_.CellAt(pos);
      if (!cell->IsFormula()) return false;  // no longer a formula: the listing goes
      shifted = take(cell, &entry);
      return true;
    });
  } else {
    for (Cell* cell = cells_.FirstCell(); cell != nullptr && shifted; cell = cells_.NextCell()) {
      if (cell->IsFormula()) shifted = take(cell, nullptr);
    }
    index.Sort();
  }
  if (!shifted) return false;

  // Width entries move with their columns; one that leaves the sheet goes.
  std::optional<WidthTable> newWidths;
  if (columns) {
    newWidths.emplace(10, defaultWidth);
    if (!newWidths->Valid()) return false;
    for (WidthEntry* entry = widths_.FirstWidth(); entry != nullptr; entry = widths_.NextWidth()) {
      const uint16_t col = shift.Single(entry->col);
      if (col != 0 && !newWidths->SetWidth(col, entry->width)) return false;
    }
  }

  // Format ranges move corner by corner, as blocks in formulas do: clipped at the sheet's
  // edge, dropped when nothing of them stays.
  FormatTable newFormats;
  if (!newFormats.Valid()) return false;
  for (FormatRange* range = formats_.FirstRange(); range != nullptr; range = formats_.NextRange()) {
    uint16_t low = shift.Of(range->topLeft);
    uint16_t high = shift.Of(range->bottomRight);
    if (!shift.Span(low, high)) continue;
    if (!newFormats.SetFormat(shift.With(range->topLeft, low), shift.With(range->bottomRight, high),
                              range->format)) {
      return false;
    }
  }

  OverflowTable newOverflow(OverflowChains);
  if (!newOverflow.Valid()) return false;
  // While the index moves, a column operation moves the spans too: a span follows from its
  // row's cells and the column widths, which move with it, except where the line was. The
  // spans reaching the column before the line, and the cells in that column (the line may
  // have held the cell that stopped them), are worked out again after the move; `respan`
  // lists their new positions, with room made now for one a row and one a span.
  KeyList respan;
  const bool shiftSpans =
      columns && keepDependencies && respan.Reserve(std::size_t{lastUsed.row} + overflow_.Count());
  if (keepSpans || shiftSpans) {
    bool spansMoved = true;
    overflow_.VisitSpans([&](const OverflowSpan& span) {
      const CellPos from = span.owner->pos;
      const CellPos to = shift.Moved(from);
      if (to.col == 0 || !spansMoved) return;
      uint16_t lastCol = span.lastCol;
      if (columns) {
        // A span that reached the sheet's edge (a repeating character fills up to it) is
        // worked out again too.
        lastCol = lastCol + 1 >= shift.last   ? 0
                  : from.col >= shift.line    ? shift.Single(lastCol)
                  : lastCol + 1 >= shift.line ? 0
                                              : lastCol;
        if (lastCol == 0) {
          respan.Push(FormulaIndex::KeyOf(to));
          return;
        }
      }
      spansMoved = newOverflow.AddSpanAt(span.owner, to, lastCol);
    });
    if (!spansMoved) return false;
  }
  CellTable newCells(CellTable::ChainsFor(cells_.Count()));
  if (!newCells.Valid()) return false;

  // The point of no allocation: the cells move, the new state takes the old one's place.
  const CellPos oldLastUsed = lastUsed;
  const bool oldFormulaDisplay = formulaDisplay;
  const bool oldIndexComplete = formulaIndexComplete_;
  // Forms resolved in the old table stay so: the shifted ones were copied with their cells'
  // addresses, and every cell keeps its address as it moves.
  const bool resolved = compiled_.ResolvedIn(cells_);
  CellPos extent{1, 1};
  cells_.MoveCellsTo(newCells, [&](CellPos pos) {
    const CellPos to = shift.Moved(pos);
    if (to.col != 0) {
      extent.col = std::max(extent.col, to.col);
      extent.row = std::max(extent.row, to.row);
      if (shiftSpans && pos.col + 1 == shift.line) respan.Push(FormulaIndex::KeyOf(to));
    }
    return to;
  });
  moves.SwapTexts();
  // Each table now holds the other's contents: the sheet's the new ones, the locals the old.
  const auto swapTables = [&] {
    std::swap(cells_, newCells);
    if (newWidths) std::swap(widths_, *newWidths);
    std::swap(formats_, newFormats);
    std::swap(overflow_, newOverflow);
    formulaIndex_.Swap(index);
  };
  swapTables();
  // The index follows the cells; without it, every text may have changed and the next pass
  // goes over every formula.
  if (keepDependencies) {
    ShiftDependencies(shift, moves);
  } else {
    ForgetDependencies();
  }
  // The index records the very cells it lists, at their new places, and the spans moved with
  // them when those were good.
  if (spansKept) {
    formulaIndex_.SetMarks(cells_.Removals(), LayoutMark());
  } else if (listed) {
    formulaIndex_.SetCellsMark(cells_.Removals());
  }
  lastUsed = extent;
  if (resolved) compiled_.CellsMoved(cells_);
  formulaIndexComplete_ = true;
  formulaDisplay = false;

  // The recalculation sets the formulas' spans (those of a result that changed, after a row
  // operation, or while the index moved); a pass over every formula sets them all after a
  // column operation.
  bool spansSet =
      keepSpans || (shiftSpans ? RespanCells(respan) : AddAllSpans(keepDependencies) == nullptr);
  // Every span is now the one the moved tables give: the pass need not set them all again.
  if (spansSet && keepDependencies) {
    layoutAtPass_ = LayoutStamp();
    formulaDisplayAtPass_ = formulaDisplay;
  }
  if (spansSet && Recalc(false, showError)) {
    const bool oldAutoCalc = std::exchange(autoCalc, false);
    if (history_.Recording()) {
      // The old tables, texts and results, and the deleted line's cells, are the step's
      // before-image; otherwise they go with the locals.
      Owned<TablesImage> image = MakeTablesImage(std::move(newCells), std::move(newWidths),
                                                 std::move(newFormats), std::move(newOverflow));
      if (image != nullptr) {
        image->index.Swap(index);
        image->indexComplete = oldIndexComplete;
        image->formulaDisplay = oldFormulaDisplay;
        image->autoCalc = oldAutoCalc;
        image->lines = true;
        image->shift = shift;
        image->moves = std::move(moves);
      }
      history_.KeepTables(std::move(image));
    }
    return true;
  }

  // Out of memory: everything back as it was.
  swapTables();
  newCells.MoveCellsTo(cells_, [&](CellPos pos) { return shift.Inverse().Moved(pos); });
  moves.SwapTexts();
  for (FormulaMove& move : moves) move.cell->SetResult(move.error, move.value);
  lastUsed = oldLastUsed;
  formulaDisplay = oldFormulaDisplay;
  formulaIndexComplete_ = oldIndexComplete;
  ForgetDependencies();
  return false;
}

bool Spreadsheet::RespanCells(const KeyList& positions) {
  for (const uint32_t key : positions) {
    Cell* const cell = cells_.CellAt(FormulaIndex::PosOf(key));
    const uint16_t n = SpanOf(cell);
    // No span is filed for these cells yet: one of none need not be stored.
    if (n != 0 && !overflow_.SetOverflow(cell, n)) return false;
  }
  return true;
}

}  // namespace quorex

// The exchange of a sheet's history steps for undo and redo (sheet/history.h), and Zap, which
// empties a sheet in place so that its history can keep what it held. An undo and a redo are
// the same exchange of a step's contents with the sheet's, in opposite orders; none asks for
// memory but the spans and index entries the restored cells need, all asked for before
// anything changes.
#include <algorithm>
#include <cstddef>
#include <cassert>
#include <optional>
#include <utility>

#include "base/memory.h"
#include "cells/cell.h"
#include "sheet/history.h"
#include "sheet/number_width.h"
#include "sheet/spreadsheet.h"
#include "sheet/storage_check.h"

namespace quorex {

namespace {

// The most cell images a step may restore one by one before its formulas are left to a pass
// over every formula.
constexpr uint32_t RestoredFormsLimit = 4096;

}  // namespace

const HistoryStep* Spreadsheet::UndoStep() {
  HistoryStep* step = history_.UndoStep();
  if (step == nullptr || !ExchangeStep(*step, true)) return nullptr;
  history_.Undone();
  MarkChanged(!history_.AtSaved());
  return step;
}

const HistoryStep* Spreadsheet::RedoStep() {
  HistoryStep* step = history_.RedoStep();
  if (step == nullptr || !ExchangeStep(*step, false)) return nullptr;
  history_.Redone();
  MarkChanged(!history_.AtSaved());
  return step;
}

bool Spreadsheet::MayOverflow(const Cell* cell) const {
  const CellKind kind = cell->Kind();
  const bool number =
      (kind == CellKind::Value || (kind == CellKind::Formula && !formulaDisplay)) &&
      !cell->HasError();
  return !number ||
         NumberWidthBound(cell->Value(), cell->Format(formats_, false)) >
             ColumnWidth(cell->pos.col);
}

std::size_t Spreadsheet::SpansToAdd(HistoryStep& step, bool refreshAll,
                                    const Block* refreshed) const {
  std::size_t spans = 0;
  // A refresh gives a span to the cells that have none and now run over.
  if (refreshAll || refreshed != nullptr) {
    cells_.VisitCells([&](const Cell* cell) {
      if (!refreshAll && !refreshed->Contains(cell->pos)) return;
      if (OverflowOf(cell) > 0 && overflow_.OverflowOwner(cell->pos) != cell) ++spans;
    });
  }
  // Filing a kept cell adds at most its own span; taking a cell out lets at most its left
  // neighbour run on, which then needs a span of its own. The left neighbour is the sheet's
  // cell there now, unless a kept cell that may run over takes that place first.
  std::size_t keptThatRunOver = 0;
  for (uint32_t i = 0; i < step.count; ++i) {
    const Cell* kept = step.Image(i).cell;
    if (kept != nullptr && MayOverflow(kept)) ++keptThatRunOver;
  }
  spans += keptThatRunOver;
  for (uint32_t i = 0; i < step.count; ++i) {
    const CellPos pos = step.Image(i).pos;
    if (pos.col <= 1) continue;
    if (keptThatRunOver > 0) {
      ++spans;
      continue;
    }
    const Cell* left = cells_.CellAt(CellPos{static_cast<uint16_t>(pos.col - 1), pos.row});
    if (left != sharedEmptyCell && MayOverflow(left)) ++spans;
  }
  return spans;
}

bool Spreadsheet::ExchangeStep(HistoryStep& step, bool undo) {
  const CellPos present = lastUsed;
  // While cells come and go, lastUsed covers both sides: every span is computed with an
  // extent that holds all cells.
  lastUsed = CellPos{std::max(present.col, step.lastUsed.col),
                     std::max(present.row, step.lastUsed.row)};
  // The exchange is all or nothing: the tables are exchanged first (that asks for nothing),
  // then the room every later part may ask for (the spans of the refreshed and the filed
  // cells, the formula index's entries) is asked for at once. Without it, everything goes
  // back and the step stays where it was.
  StepTables* tables = step.tables.get();
  TablesImage* whole = tables != nullptr ? tables->whole.get() : nullptr;
  WidthTable* widths = tables != nullptr ? tables->widths.get() : nullptr;
  FormatTable* formats = tables != nullptr ? tables->formats.get() : nullptr;
  if (whole != nullptr) ExchangeTables(*whole, undo);
  if (widths != nullptr) std::swap(widths_, *widths);
  if (formats != nullptr) std::swap(formats_, *formats);
  std::size_t formulas = 0;
  for (uint32_t i = 0; i < step.count; ++i) {
    const Cell* kept = step.Image(i).cell;
    if (kept != nullptr && kept->IsFormula()) ++formulas;
  }
  const std::size_t spans =
      SpansToAdd(step, widths != nullptr,
                 formats != nullptr && widths == nullptr ? &tables->formatBlock : nullptr);
  const bool room = (formulas == 0 || !formulaIndexComplete_ ||
                     formulaIndex_.Reserve(formulaIndex_.size() + formulas)) &&
                    overflow_.ReserveSpans(spans);
  if (!room) {
    overflow_.ReleaseSpareRoom();
    if (formats != nullptr) std::swap(formats_, *formats);
    if (widths != nullptr) std::swap(widths_, *widths);
    if (whole != nullptr) ExchangeTables(*whole, !undo);
    lastUsed = present;
    return false;
  }
  if (widths != nullptr) {
    RefreshSpans(Block(CellPos{1, 1}, CellPos{maxColumn, maxRow}));
  } else if (formats != nullptr) {
    RefreshSpans(tables->formatBlock);
  }
  // Many formulas restored at once are left to a pass over every formula (NoteRestoredForm
  // would do the work of one for each).
  if (step.count > RestoredFormsLimit) fullPassNeeded_ = true;
  if (undo) {
    for (uint32_t i = step.count; i > 0; --i) ExchangeCell(step.Image(i - 1));
  } else {
    for (uint32_t i = 0; i < step.count; ++i) ExchangeCell(step.Image(i));
  }
  overflow_.ReleaseSpareRoom();
  lastUsed = step.lastUsed;
  step.lastUsed = present;
#ifndef NDEBUG
  for (uint32_t i = 0; i < step.count; ++i) {
    assert(StorageSoundAt(cells_, overflow_, lastUsed, step.Image(i).pos));
  }
#endif
  // Whatever the index recorded may belong to the other side.
  formulaIndex_.ForgetMarks();
  return true;
}

void Spreadsheet::ExchangeCell(CellImage& image) {
  Owned<Cell> present = UnfileCell(image.pos);
  Owned<Cell> kept(image.cell);
  image.cell = present.release();
  if (kept == nullptr) return;
  auto* const formula = kept->IsFormula() ? static_cast<FormulaCell*>(kept.get()) : nullptr;
  FileCell(kept, false);
  if (formula != nullptr && cells_.CellAt(image.pos) == formula) NoteRestoredForm(*formula);
}

void Spreadsheet::NoteRestoredForm(FormulaCell& formula) {
  SmallBlock& form = formula.Compiled();
  if (!form || fullPassNeeded_) return;
  // The form comes back as it left: its references may name cells replaced since, and the
  // dependency index may have been built again without it. A pass over every formula
  // resolves every form and lists every reading; a pass over the changes needs both now.
  ResolveCompiled(form, cells_);
  if (dependenciesBuilt_ && !RecordReads(FormulaIndex::KeyOf(formula.pos), formula)) {
    fullPassNeeded_ = true;
  }
}

void Spreadsheet::ExchangeTables(TablesImage& image, bool undo) {
  if (image.lines) {
    // The cells move back to (on to) their places; the deleted line's cells wait in the
    // image's table, where the others join them (from where they leave them).
    const LineShift shift = undo ? image.shift.Inverse() : image.shift;
    cells_.MoveCellsTo(image.cells, [&](CellPos pos) { return shift.Moved(pos); });
    image.moves.SwapTexts();
    image.moves.SwapResults();
  }
  std::swap(cells_, image.cells);
  ForgetDependencies();
  if (image.widths) std::swap(widths_, *image.widths);
  std::swap(formats_, image.formats);
  std::swap(overflow_, image.overflow);
  formulaIndex_.Swap(image.index);
  std::swap(formulaIndexComplete_, image.indexComplete);
  std::swap(formulaDisplay, image.formulaDisplay);
  std::swap(autoCalc, image.autoCalc);
}

bool Spreadsheet::Zap() {
  // The empty tables are made before anything changes, by the construction every sheet has.
  Spreadsheet empty;
  if (!empty.Init(0, maxColumn, maxRow, maxDecimals, defaultWidth)) return false;
  std::swap(cells_, empty.cells_);
  std::swap(widths_, empty.widths_);
  std::swap(overflow_, empty.overflow_);
  std::swap(formats_, empty.formats_);
  formulaIndex_.Swap(empty.formulaIndex_);
  ForgetDependencies();
  if (history_.Recording()) {
    // The old tables (now the other sheet's) are the step's before-image; otherwise they go
    // with it.
    Owned<TablesImage> image = MakeTablesImage(
        std::move(empty.cells_), std::optional<WidthTable>(std::move(empty.widths_)),
        std::move(empty.formats_), std::move(empty.overflow_));
    if (image != nullptr) {
      image->index.Swap(empty.formulaIndex_);
      image->indexComplete = formulaIndexComplete_;
      image->formulaDisplay = formulaDisplay;
      image->autoCalc = autoCalc;
    }
    history_.KeepTables(std::move(image));
  }
  formulaIndexComplete_ = true;
  lastUsed = CellPos{1, 1};
  formulaDisplay = false;
  autoCalc = false;
  return true;
}

}  // namespace quorex

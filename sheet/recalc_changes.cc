// Recalculation after a change: the pass over every formula in row order, computing only the
// formulas whose inputs changed, with every result, span and message that pass gives.
//
// A pass over every formula reads each formula's inputs as they stand when it reaches it, so
// a formula whose inputs are as they were when it was last computed gets its old result
// again. The formulas to compute are therefore known, in position order: those reading a
// position written since the last pass (directly or through a block), those the last pass
// left unsettled, those whose reads are not known (computed at every pass: a text that does
// not parse, one too long for a form, a function whose result may change by itself); then,
// as results change, the formulas reading a changed cell that come later in the order. A
// reader earlier in the order than the cell (or the cell itself) has been passed already: it
// is marked for the next pass, exactly what the pass over every formula leaves unsettled.
//
// Invariant between passes (while fullPassNeeded_ is false): every formula not reading a
// position in written_, not in unsettled_ and not in always_ holds the result its form gives
// from the cells as they are; every form is listed in the index with all it reads, or is in
// always_; a form naming a position whose cell was replaced since the last pass reads a
// position in written_. When a list or the index cannot grow, fullPassNeeded_ makes the next
// pass one over every formula, which restores the invariant; a pass whose work list cannot
// grow computes every formula after the one it reached.
#include <algorithm>
#include <functional>

#include "base/stop_request.h"
#include "cells/cell.h"
#include "sheet/spreadsheet.h"

namespace quorex {

namespace {

constexpr CellPos PosOf(uint32_t key) { return FormulaIndex::PosOf(key); }

}  // namespace

bool Spreadsheet::ChangesTracked() const {
  return !fullPassNeeded_ && !fullPassesOnly_ && formulaIndexComplete_ && compiled_.enabled &&
         layoutAtPass_ == LayoutStamp() && formulaDisplayAtPass_ == formulaDisplay;
}

bool Spreadsheet::Recalc(bool display, ShowErrorAndWait showError) {
  if (!ChangesTracked()) return RecalcEverything(display, showError);
  // Readers of replaced or deleted formulas pile up in the index: once they may outnumber the
  // live ones, it is built again.
  const std::size_t readings = dependencies_.CellEntries() + dependencies_.BlockEntries();
  if (dependenciesBuilt_ && readings > 2 * builtReadings_ + 65536) dependenciesBuilt_ = false;
  if (!dependenciesBuilt_ && !BuildDependencies()) return RecalcEverything(display, showError);
  return RecalcChanges(display, showError);
}

std::size_t Spreadsheet::DependencyBytes() const {
  return dependencies_.Bytes() + written_.Bytes() + unsettled_.Bytes() + always_.Bytes() +
         changedByPass_.Bytes() + work_.Bytes();
}

void Spreadsheet::ForgetDependencies() {
  dependencies_.Clear();
  dependenciesBuilt_ = false;
  builtReadings_ = 0;
  written_.Clear();
  unsettled_.Clear();
  always_.Clear();
  changedByPass_.Clear();
  work_.Clear();
  fullPassNeeded_ = true;
}

void Spreadsheet::ShiftDependencies(const LineShift& shift, FormulaMoves& moves) {
  // The readings, the positions written and the formulas to compute move with the cells; a
  // formula that read what the move took away or reshaped is computed at the next pass.
  written_.Shift(shift);
  unsettled_.Shift(shift);
  always_.Shift(shift);
  changedByPass_.Shift(shift);
  bool kept = dependencies_.Shift(shift, unsettled_);  // pushes keys already moved
  // A shifted text left without a form names a position off the sheet (or its form could not
  // be copied): it is computed at the next pass, which lists what it reads.
  for (FormulaMove& move : moves) {
    if (!move.shifted || move.cell->Compiled()) continue;
    if (cells_.CellAt(move.cell->pos) != move.cell) continue;  // it went with its line
    kept = unsettled_.Push(FormulaIndex::KeyOf(move.cell->pos)) && kept;
  }
  if (!kept) fullPassNeeded_ = true;
}

bool Spreadsheet::RecordReads(uint32_t key, const FormulaCell& formula) {
  const SmallBlock& form = formula.Compiled();
  const CellPos reader = PosOf(key);
  if (form) {
    const CompiledFormulas::Reads reads = CompiledFormulas::ListReads(
        form, [&](CellPos source) { return dependencies_.AddCell(source, reader); },
        [&](CellPos first, CellPos second) {
          return dependencies_.AddBlock(first, second, reader);
        });
    if (reads == CompiledFormulas::Reads::Listed) return true;
    if (reads == CompiledFormulas::Reads::Stopped) return false;
  }
  return always_.Push(key);
}

bool Spreadsheet::BuildDependencies() {
  dependencies_.Clear();
  always_.Clear();
  bool kept = true;
  const bool trusted = formulaIndex_.CellsMarked(cells_.Removals());
  dependencies_.deferSettling = true;
  formulaIndex_.ForEach([&](CellPos pos, FormulaIndex::Entry& entry) {
    if (!kept) return;
    Cell* const cell = trusted && entry.cell != nullptr && entry.cell->pos == pos
                           ? entry.cell
                           : cells_.CellAt(pos);
    if (!cell->IsFormula()) return;
    const auto* formula = static_cast<const FormulaCell*>(cell);
    const uint32_t key = FormulaIndex::KeyOf(pos);
    // Without a form its reads are not known yet: it is computed at the next pass, which
    // makes the form and lists them.
    kept = formula->Compiled() ? RecordReads(key, *formula) : unsettled_.Push(key);
  });
  dependencies_.deferSettling = false;
  dependencies_.Settle();
  // The readers of a result the last full pass changed that come before it were computed
  // from its old result.
  for (const uint32_t changed : changedByPass_) {
    if (!kept) break;
    dependencies_.ForEachReader(PosOf(changed), [&](uint32_t reader) {
      if (reader <= changed) kept = unsettled_.Push(reader) && kept;
    });
  }
  changedByPass_.Clear();
  if (!kept) {
    ForgetDependencies();
    return false;
  }
  dependenciesBuilt_ = true;
  builtReadings_ = dependencies_.CellEntries() + dependencies_.BlockEntries();
  return true;
}

void Spreadsheet::ResolveFormulaAt(uint32_t key) {
  Cell* const cell = cells_.CellAt(PosOf(key));
  if (!cell->IsFormula()) return;
  SmallBlock& form = static_cast<FormulaCell*>(cell)->Compiled();
  if (form) ResolveCompiled(form, cells_);
}

bool Spreadsheet::RecalcChanges(bool display, ShowErrorAndWait showError) {
  observer_->ShowProgress("Recalculating cell values");
  syntaxShown_ = false;
  bool spansStored = true;
  if (!compiled_.ResolvedIn(cells_)) {
    // The forms naming a position whose cell changed are resolved again, and only those (the
    // forms whose reads are not known, all of them).
    for (const uint32_t key : written_) {
      dependencies_.ForEachCellReader(PosOf(key),
                                      [&](uint32_t reader) { ResolveFormulaAt(reader); });
    }
    for (const uint32_t key : always_) ResolveFormulaAt(key);
    compiled_.MarkResolved(cells_);
  }
  compiled_.BeginPass(cells_);
  // A formula computed at every pass comes back to the list each time it is computed anew.
  std::sort(always_.begin(), always_.end());
  always_.Shrink(
      static_cast<std::size_t>(std::unique(always_.begin(), always_.end()) - always_.begin()));

  // The formulas to compute, smallest key first; a key may be in the heap more than once.
  work_.Clear();
  bool workKept = true;
  const auto push = [&](uint32_t key) {
    if (!work_.Push(key)) {
      workKept = false;
      return;
    }
    std::push_heap(work_.begin(), work_.end(), std::greater<uint32_t>());
  };
  for (const uint32_t key : written_) {
    push(key);
    dependencies_.ForEachReader(PosOf(key), push);
  }
  for (const uint32_t key : unsettled_) push(key);
  for (const uint32_t key : always_) push(key);
  written_.Clear();
  unsettled_.Clear();

  unsigned ticks = 0;
  // A stop request (the terminal gone) ends the pass where it ticks: the formulas not reached
  // keep their old results, the next pass computes every formula, and the program goes on to
  // its rescue files.
  bool stopped = false;
  // Computes the formula at key, if one is there; a changed result puts its later readers on
  // the heap (or, with `sweeping`, leaves them to the sweep) and marks its earlier readers for
  // the next pass.
  const auto compute = [&](uint32_t key, bool sweeping) {
    const CellPos pos = PosOf(key);
    Cell* const cell = cells_.CellAt(pos);
    if (!cell->IsFormula() || pos.col > lastUsed.col || pos.row > lastUsed.row) return;
    if (++ticks % 16 == 0) {
      observer_->ProgressTick();
      stopped = StopRequested();
    }
    if (stopped) return;
    auto* formula = static_cast<FormulaCell*>(cell);
    const bool hadForm = static_cast<bool>(formula->Compiled());
    const CompiledFormulas::Outcome outcome =
        compiled_.Recalculate(*formula, cells_, maxColumn, maxRow);
    if (outcome.error != SyntaxError::None) {
      if (!syntaxShown_) showError(SyntaxErrorMessage(outcome.error));
      syntaxShown_ = true;
    }
    // A form made now lists its reads (a formula still without one is computed every pass).
    if (!hadForm && !RecordReads(key, *formula)) fullPassNeeded_ = true;
    if (!outcome.changed) return;
    // A cell left of the window whose old span ran into it: the window's part of its row is
    // drawn now (the new span may not reach the window, and the drawing after the pass draws
    // only what reaches it).
    const Block visible = display ? observer_->ShownBlock() : Block{};
    const uint16_t left = visible.topLeft.col;
    const bool reachedWindow = display && pos.col < left && pos.row >= visible.topLeft.row &&
                               pos.row <= visible.bottomRight.row &&
                               overflow_.OverflowOwner(CellPos{left, pos.row}) == cell;
    spansStored = RefreshCell(formula, false, nullptr, false) && spansStored;
    if (reachedWindow) {
      observer_->RedrawBlock(
          Block(CellPos{left, pos.row}, CellPos{visible.bottomRight.col, pos.row}));
    }
    dependencies_.ForEachReader(pos, [&](uint32_t reader) {
      if (reader > key) {
        if (!sweeping) push(reader);
      } else if (!unsettled_.Push(reader)) {
        fullPassNeeded_ = true;
      }
    });
  };

  uint32_t done = 0;  // the last key computed (keys start above 0)
  while (workKept && !stopped && !work_.empty()) {
    std::pop_heap(work_.begin(), work_.end(), std::greater<uint32_t>());
    const uint32_t key = work_[work_.size() - 1];
    work_.PopBack();
    if (key == done) continue;
    done = key;
    compute(key, false);
  }
  if (stopped) fullPassNeeded_ = true;
  if (!workKept && !stopped) {
    // The heap could not grow: every formula after the last one computed is computed, which
    // gives what the heap would have (a formula whose inputs did not change gets its result
    // again).
    formulaIndex_.ForEach([&](CellPos pos, FormulaIndex::Entry&) {
      const uint32_t key = FormulaIndex::KeyOf(pos);
      if (key > done) compute(key, true);
    });
  }
  work_.Clear();
  dependencies_.SettleWhenWorthIt();
  layoutAtPass_ = LayoutStamp();
  formulaDisplayAtPass_ = formulaDisplay;
  compiled_.EndPass(cells_, false);
  // Every form is still resolved against the table, which the pass did not change.
  compiled_.MarkResolved(cells_);
  if (display) {
    DrawFormulaRows();
    observer_->RecalcShown();
  }
  observer_->ClearProgress();
  return spansStored;
}

void Spreadsheet::DrawFormulaRows() {
  const Block visible = observer_->ShownBlock();
  const uint16_t left = visible.topLeft.col;
  formulaIndex_.ForEachInRows(visible.topLeft.row, visible.bottomRight.row, [&](CellPos pos) {
    if (pos.col > lastUsed.col || pos.row > lastUsed.row) return;
    Cell* const cell = cells_.CellAt(pos);
    if (!cell->IsFormula()) return;
    // A cell left of the window is drawn when its span runs into the window.
    if (pos.col < left && overflow_.OverflowOwner(CellPos{left, pos.row}) != cell) return;
    for (uint32_t x = std::max(pos.col, left); x <= visible.bottomRight.col; ++x) {
      observer_->RedrawCell(CellPos{static_cast<uint16_t>(x), pos.row});
    }
  });
}

}  // namespace quorex

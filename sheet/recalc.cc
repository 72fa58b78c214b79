// Recalculation: every formula of a sheet evaluated once, in row order (rows outer, columns
// inner), each formula seeing the results stored earlier in the same pass. This is the pass
// over every formula (RecalcEverything); Recalc gives its results computing only what changed
// where it can (sheet/recalc_changes.cc), and notes here which results the pass changed.
//
// The pass visits the positions listed in the formula index, which are in that same order, so
// its cost follows the number of formula cells instead of the area up to lastUsed; the
// results and the redraws are those of a scan over every position of the used area.
//
// The index records the cell it found at each position. While the cell table's removal count
// is the one noted at the end of the last pass, every recorded cell is still filed (a cell is
// only destroyed after leaving the table, and a cell replaced at a position leaves it first):
// the pass then takes the cells without looking them up again.
//
// It also records the display width each span was set for. A span follows from the width,
// the column widths and which positions hold cells, nothing else; so while none of the
// sheet's tables changed since the last pass (LayoutMark), a result as wide as before keeps
// its span and neither the span table nor the neighbouring cells are looked at again.
#include <algorithm>
#include <utility>

#include "base/stop_request.h"
#include "cells/cell.h"
#include "formula/formula_parser.h"
#include "sheet/number_width.h"
#include "sheet/spreadsheet.h"

namespace quorex {

namespace {

// Asks memory for the cells the first few references of a formula text name, so that the
// parser's lookups for a formula a few places ahead find them at hand. A rough reading (a
// run of letters and then digits): what it gets wrong costs a wasted request, nothing more.
void PrefetchReferences(const CellTable& cells, std::string_view text) {
  constexpr int MaxReferences = 4;
  int found = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  while (i < n && found < MaxReferences) {
    if (!letter(text[i])) {
      ++i;
      continue;
    }
    uint32_t col = 0;
    for (; i < n && letter(text[i]); ++i) {
      col = col * 26 + static_cast<uint32_t>((text[i] | 0x20) - 'a' + 1);  // may wrap: unused
    }
    uint32_t row = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      row = row * 10 + static_cast<uint32_t>(text[i] - '0');
    }
    if (row != 0 && row <= 0xFFFF && col <= 0xFFFF) {
      cells.PrefetchCell(CellPos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)});
      ++found;
    }
  }
}

}  // namespace

uint64_t Spreadsheet::LayoutMark() const {
  // Each count only grows, and grows with every change of its table.
  return cells_.Changes() + widths_.Changes() + formats_.Changes() + overflow_.Changes();
}

inline bool Spreadsheet::RecalcCell(Cell* cell, bool display, ShowErrorAndWait showError,
                                    FormulaIndex::Entry* record) {
  auto* formula = static_cast<FormulaCell*>(cell);
  const CompiledFormulas::Outcome outcome =
      compiled_.Recalculate(*formula, cells_, maxColumn, maxRow);
  resultChanged_ = outcome.changed;
  if (outcome.error != SyntaxError::None) {
    // The text no longer parses (a reference into a deleted line, a damaged file): the cell
    // shows an error value. One syntax message a pass: after the first formula that no
    // longer parses, the others become error values without a message each.
    if (!syntaxShown_) showError(SyntaxErrorMessage(outcome.error));
    syntaxShown_ = true;
  }
  // A recorded span stands while nothing changed since it was set when the next column holds a
  // cell, and when the result shows as it did then: the same value (the same sign of zero
  // too) or the same error.
  const bool spanStands =
      record != nullptr &&
      (record->width == FormulaIndex::AnyWidth ||
       (record->width != FormulaIndex::NoWidth && !formulaDisplay && !outcome.changed));
  if (spanStands && !display) return true;  // most formulas of most passes
  return RefreshCell(formula, display, record, spanStands);
}

bool Spreadsheet::RefreshCell(FormulaCell* formula, bool display, FormulaIndex::Entry* record,
                              bool spanStands) {
  if (!keepsSpans && !display) return true;
  Cell* const cell = formula;
  const CellPos pos = cell->pos;
  // The positions the sheet's window shows, when the pass shows its results.
  const Block visible = display ? observer_->ShownBlock() : Block{};
  // A cell left of the window whose old span ran into it is drawn as well: its text may have
  // become shorter, and the positions it covered show what covers them now.
  const bool reachedWindow = display && pos.col < visible.topLeft.col &&
                             overflow_.OverflowOwner(CellPos{visible.topLeft.col, pos.row}) == cell;
  // The width of the new display, told without making the text where possible (the formula
  // text while formulas are shown).
  // A result whose span was never set (the first pass after a load) that surely fits its own
  // column runs over nothing: its exact width is not needed, and the index records that the
  // span was set for the result it holds.
  const bool surelyFits =
      !spanStands && !formulaDisplay && record != nullptr &&
      record->width == FormulaIndex::NoWidth &&
      NumberWidthBound(formula->Value(), cell->Format(formats_, false)) <= ColumnWidth(pos.col);
  const int width = spanStands || surelyFits ? 0
                    : formulaDisplay
                        ? std::as_const(*formula).FormulaText().Length()
                        : NumberWidthExact(formula->Value(), cell->Format(formats_, false));
  uint16_t n = 0;
  if (surelyFits) {
    if (!overflow_.SetOverflow(cell, 0)) {
      record->width = FormulaIndex::NoWidth;
      return false;
    }
    record->width = FormulaIndex::ResultWidth;
    record->span = 0;
  } else if (spanStands || (record != nullptr && width >= 0 && width == record->width)) {
    // Blocked by its neighbour, or as wide as when its span was set, with nothing changed
    // since: the span stands.
    n = record->span;
  } else {
    // What the index is to record: the width the span is set for, or that any width gets it.
    uint16_t recorded = width >= 0 && width < FormulaIndex::ResultWidth
                            ? static_cast<uint16_t>(width)
                            : FormulaIndex::ResultWidth;
    if (width >= 0) {
      n = TextOverflowColumns(pos, width, cells_, widths_, maxColumn);
    } else {
      // A result runs over nothing when it surely fits in its own column, or when the next
      // column holds a cell (or is the last one): then its text need not be made.
      const bool fits =
          NumberWidthBound(formula->Value(), cell->Format(formats_, false)) <= ColumnWidth(pos.col);
      const bool blocked =
          !fits &&
          (pos.col + 1 >= maxColumn ||
           cells_.CellAt(CellPos{static_cast<uint16_t>(pos.col + 1), pos.row}) != sharedEmptyCell);
      n = fits || blocked ? 0 : OverflowOf(cell);
      if (blocked) recorded = FormulaIndex::AnyWidth;
    }
    if (!overflow_.SetOverflow(cell, n)) {
      if (record != nullptr) record->width = FormulaIndex::NoWidth;
      return false;
    }
    if (record != nullptr) {
      record->width = recorded;
      record->span = n;
    }
  }
  if (display && pos.row >= visible.topLeft.row && pos.row <= visible.bottomRight.row &&
      (static_cast<uint32_t>(pos.col) + n >= visible.topLeft.col || reachedWindow)) {
    // The cell and every position to the right of it in the window: its new text may be
    // wider or narrower than the old one.
    for (uint32_t x = std::max(pos.col, visible.topLeft.col); x <= visible.bottomRight.col; ++x) {
      observer_->RedrawCell(CellPos{static_cast<uint16_t>(x), pos.row});
    }
  }
  return true;
}

bool Spreadsheet::RecalcEverything(bool display, ShowErrorAndWait showError) {
  observer_->ShowProgress("Recalculating cell values");
  syntaxShown_ = false;
  bool spansStored = true;
  // Every formula is computed: what was noted for a pass after a change is done with, and the
  // dependency index is built again when next needed, from the formulas whose results this
  // pass changes (those reading them earlier in the order are then unsettled).
  ForgetDependencies();
  bool changesKept = true;
  const auto noteChange = [&](CellPos pos) {
    changesKept = changedByPass_.Push(FormulaIndex::KeyOf(pos)) && changesKept;
  };
  if (!formulaIndexComplete_) RebuildFormulaIndex();
  compiled_.BeginPass(cells_);
  if (formulaIndexComplete_) {
    const bool trusted = formulaIndex_.CellsMarked(cells_.Removals());
    const bool spansTrusted = formulaIndex_.SpansMarked(LayoutMark());
    // While the recorded cells stand and no reference needs resolving, the pass runs straight
    // forms itself and keeps the result just computed at hand (in a register, not memory).
    const bool steady = trusted && compiled_.Steady();
    HeldResult held;
    unsigned ticks = 0;
    // A stop request (the terminal gone) ends the pass where it ticks: the formulas not
    // reached keep their old results, and the program goes on to its rescue files.
    bool stopped = false;
    // Positions whose cell is no longer a formula leave the index on the way.
    const auto visit = [&](CellPos pos, FormulaIndex::Entry & entry, Cell * near, Cell * far)
        __attribute__((always_inline)) {
      // A recorded cell is a formula cell: its text is asked for some formulas ahead, and the
      // cells it refers to when it comes nearer.
      // A compiled formula needs its form instead of its text, and its references are at hand.
      if (trusted && !steady && far != nullptr) {
        const auto* formula = static_cast<const FormulaCell*>(far);
        if (formula->Compiled()) {
          __builtin_prefetch(formula->Compiled().data());
        } else {
          __builtin_prefetch(formula->FormulaText().View().data());
        }
      }
      if (trusted && !steady && near != nullptr &&
          !static_cast<const FormulaCell*>(near)->Compiled()) {
        PrefetchReferences(cells_, static_cast<const FormulaCell*>(near)->FormulaText().View());
      }
      if (!spansTrusted) entry.width = FormulaIndex::NoWidth;
      if (!trusted || entry.cell == nullptr || entry.cell->pos != pos) {
        entry.cell = cells_.CellAt(pos);
        entry.width = FormulaIndex::NoWidth;  // another cell, or one seen for the first time
        if (!entry.cell->IsFormula()) return false;
      }
      if (++ticks % 16 == 0) {
        observer_->ProgressTick();
        stopped = StopRequested();
      }
      if (stopped) return true;
      if (pos.col <= lastUsed.col && pos.row <= lastUsed.row) {
        auto* formula = static_cast<FormulaCell*>(entry.cell);
        bool error;
        Real value;
        if (steady && CompiledFormulas::RunHeld(*formula, held, error, value)) {
          const bool changed = CompiledFormulas::Changed(*formula, error, value);
          formula->SetResult(error, value);
          if (changed) noteChange(pos);
          held = HeldResult{formula, error, value};
          const bool spanStands =
              entry.width == FormulaIndex::AnyWidth ||
              (entry.width != FormulaIndex::NoWidth && !formulaDisplay && !changed);
          if (!spanStands || display) {
            spansStored = RefreshCell(formula, display, &entry, spanStands) && spansStored;
          }
          return true;
        }
        compiled_.Hold(held);
        spansStored = RecalcCell(entry.cell, display, showError, &entry) && spansStored;
        if (resultChanged_) noteChange(pos);
        held = compiled_.Held();
      } else {
        // Not recalculated: its form would miss this pass's resolving of references.
        static_cast<FormulaCell*>(entry.cell)->Compiled().Reset();
        entry.width = FormulaIndex::NoWidth;
      }
      return true;
    };
    if (steady) {
      // The recorded cells are the table's formula cells: the entries are only visited, and
      // one whose cell is no longer a formula (none, while the table stands) leaves after.
      bool drop = false;
      formulaIndex_.ForEach([&](CellPos pos, FormulaIndex::Entry& entry) {
        if (!visit(pos, entry, nullptr, nullptr)) drop = true;
      });
      if (drop) formulaIndex_.Compact([&](CellPos pos) { return cells_.CellAt(pos)->IsFormula(); });
    } else {
      formulaIndex_.Compact(visit);
    }
    compiled_.EndPass(cells_, true);
    // The spans this pass set are recorded with their widths: the marks include them.
    formulaIndex_.SetMarks(cells_.Removals(), LayoutMark());
    fullPassNeeded_ = !changesKept;
    layoutAtPass_ = LayoutStamp();
    formulaDisplayAtPass_ = formulaDisplay;
  } else {
    // No memory for the index: every position of the used area is looked at.
    for (uint32_t r = 1; r <= lastUsed.row && !StopRequested(); ++r) {
      for (uint32_t c = 1; c <= lastUsed.col; ++c) {
        observer_->ProgressTick();
        Cell* cell = cells_.CellAt(CellPos{static_cast<uint16_t>(c), static_cast<uint16_t>(r)});
        if (cell->IsFormula()) spansStored = RecalcCell(cell, display, showError) && spansStored;
      }
    }
    // Formulas outside the used area were not reached: their forms stay to be resolved again.
    compiled_.EndPass(cells_, false);
  }
  if (display) observer_->RecalcShown();
  observer_->ClearProgress();
  return spansStored;
}

}  // namespace quorex

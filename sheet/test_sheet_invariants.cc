/*
 * Walks a whole sheet and checks its tables against each other, giving the first disagreement as
 * text, or an empty string when they agree. One pass over the cells checks extent, lookup and
 * spans, and gathers the span count and formula keys. The overflow table and formula index are
 * then held against those totals, so that pass must come first. Format ranges are checked last, on
 * their own.
 */
#include "sheet/test_sheet_invariants.h"

#include <set>
#include <string>

#include "base/text_conv.h"
#include "cells/cell.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {
namespace {

std::string Name(CellPos pos) { return ColumnLetters(pos.col) + std::to_string(pos.row); }

CellPos Right(CellPos pos, int n) { return CellPos{static_cast<uint16_t>(pos.col + n), pos.row}; }

}  // namespace

std::string SheetInvariantViolation(Spreadsheet& sheet, InvariantOptions options) {
  // An uninitialised sheet gives the same empty result as a sound one.
  if (!sheet.initialised()) return {};
  SpreadsheetTestPeer peer(sheet);
  const CellTable& cells = sheet.cells();
  const OverflowTable& overflow = sheet.overflow();
  std::string problem;
  // Keeps the first problem only; later ones may just follow from it.
  const auto fail = [&problem](std::string text) {
    if (problem.empty()) problem = std::move(text);
  };
  int32_t spans = 0;
  std::set<uint32_t> formulas;
  cells.VisitCells([&](const Cell* cell) {
    const CellPos pos = cell->pos;
    if (pos.col < 1 || pos.row < 1 || pos.col > sheet.maxColumn || pos.row > sheet.maxRow) {
      fail("a cell outside the sheet at " + Name(pos));
    }
    if (pos.col > sheet.lastUsed.col || pos.row > sheet.lastUsed.row) {
      fail("lastUsed " + Name(sheet.lastUsed) + " does not cover the cell at " + Name(pos));
    }
    if (cells.CellAt(pos) != cell) fail("the cell at " + Name(pos) + " is not found there");
    if (cell->IsFormula()) formulas.insert(FormulaIndex::KeyOf(pos));

    const int fresh = peer.FreshSpan(cell);
    // The stored span: how far the columns after the cell are owned by it.
    int stored = 0;
    // A cell in column 2 that owns columns 3 to 5 gives 3. The bound on maxColumn ends the count
    // at the sheet's edge.
    while (pos.col + stored < sheet.maxColumn && overflow.OverflowOwner(Right(pos, stored + 1)) == cell) {
      ++stored;
    }
    const Cell* ownOwner = overflow.OverflowOwner(pos);
    if (ownOwner != sharedEmptyCell && ownOwner != cell) {
      fail("the cell at " + Name(pos) + " lies under the span of the cell at " +
           Name(ownOwner->pos));
    }
    if (stored > 0) ++spans;
    // With 4 columns afresh, a stored 2 passes only under shortSpansAllowed, while a stored 5
    // fails either way.
    const bool right = stored == fresh || (options.shortSpansAllowed && stored < fresh);
    if (!right) {
      fail("the cell at " + Name(pos) + " spans " + std::to_string(stored) +
           " columns, afresh " + std::to_string(fresh));
    }
  });
  // Catches entries the walk could not meet, such as a span whose owner has left the cell table.
  if (problem.empty() && overflow.Count() != spans) {
    fail("the overflow table holds " + std::to_string(overflow.Count()) + " spans for " +
         std::to_string(spans) + " cells that run over");
  }
  if (problem.empty() && peer.formulaIndexComplete()) {
    // Strikes out each formula the index hands over, so whatever stays in the set is missing from
    // it.
    peer.formulaIndex().Compact([&formulas](CellPos pos) {
      formulas.erase(FormulaIndex::KeyOf(pos));
      return true;
    });
    if (!formulas.empty()) {
      fail("the formula index misses the formula at " + Name(FormulaIndex::PosOf(*formulas.begin())));
    }
  }
  FormatTable& formatTable = peer.formats();
  for (FormatRange* range = formatTable.FirstRange(); range != nullptr;
       range = formatTable.NextRange()) {
    const CellPos a = range->topLeft;
    const CellPos b = range->bottomRight;
    if (a.col < 1 || a.row < 1 || a.col > b.col || a.row > b.row || b.col > sheet.maxColumn ||
        b.row > sheet.maxRow) {
      fail("a format range " + Name(a) + ".." + Name(b) + " out of order or off the sheet");
    }
  }
  return problem;
}

}  // namespace quorex

// The invariants of a sheet's tables, checked from outside: for tests only (the failure
// campaign and the random-key test run it after every command or key).
//   - every cell lies within (1, 1) .. lastUsed and inside the sheet, and is found at its own
//     position;
//   - the overflow table holds exactly the spans worked out afresh from the cells, widths,
//     formats and flags: each cell's span covers the columns after it up to where a fresh
//     computation ends it, covers no other cell, and no span is owned by a cell that is gone;
//   - the formula index lists every formula cell (it may list positions a recalculation has
//     yet to drop);
//   - every format range has ordered corners inside the sheet.
#pragma once

#include <string>

#include "sheet/spreadsheet.h"

namespace quorex {

struct InvariantOptions {
  // A span may stop short of the fresh one (nothing past it wrong): what a change that ran
  // out of memory while storing spans is allowed to leave ("shows its result in its own
  // column only").
  bool shortSpansAllowed = false;
};

// The first invariant the sheet breaks, described for a test's message; empty when it keeps
// them all. A sheet without contents (not initialised) keeps them trivially.
std::string SheetInvariantViolation(Spreadsheet& sheet, InvariantOptions options = {});

}  // namespace quorex

// SpreadsheetTestPeer: a test's direct hold on a sheet's own tables, for the states the
// sheet's operations never make on their own: a column width or a format changed with the
// spans left as they were (to see recalculation catch up), cells filed straight into the
// table as a load files them. Tests only; the program changes a sheet through its operations.
#pragma once

#include "cells/cell_table.h"
#include "cells/format_table.h"
#include "cells/overflow_table.h"
#include "cells/width_table.h"
#include "formula/compiled_formulas.h"
#include "sheet/spreadsheet.h"

namespace quorex {

class SpreadsheetTestPeer {
 public:
  explicit SpreadsheetTestPeer(Spreadsheet& sheet) : sheet_(sheet) {}

  CellTable& cells() { return sheet_.cells_; }
  OverflowTable& overflow() { return sheet_.overflow_; }
  WidthTable& widths() { return sheet_.widths_; }
  FormatTable& formats() { return sheet_.formats_; }
  // Off makes every recalculation parse the formula texts (to compare with the compiled forms).
  CompiledFormulas& compiled() { return sheet_.compiled_; }
  FormulaIndex& formulaIndex() { return sheet_.formulaIndex_; }
  // False while the index could not be built (memory) and recalculation scans everything.
  bool formulaIndexComplete() const { return sheet_.formulaIndexComplete_; }
  // Makes every recalculation of the sheet, also those inside its operations, a pass over
  // every formula: the reference the incremental passes are compared with.
  void RecalcEveryFormulaAlways() { sheet_.fullPassesOnly_ = true; }
  // The span the sheet's tables and flags give a cell now, worked out afresh.
  uint16_t FreshSpan(const Cell* cell) const { return sheet_.OverflowOf(cell); }

 private:
  Spreadsheet& sheet_;
};

}  // namespace quorex

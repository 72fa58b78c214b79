// Block Sort: sorting the rows of the marked block of the current sheet by one of its columns
// (the sort itself is the sheet's SortRows, sheet/block_sort.h).
#pragma once

#include <cstdint>

#include "sheet/block_sort.h"

namespace quorex {

struct Application;
class SheetWindow;

// The key column question: "Sort by column" with the letters of `first` already typed; the
// answer must name a column from first to last ("You must enter a column from <first> to
// <last>" on the error line, edited again). 0 when cancelled (ESC or an empty answer).
uint16_t AskSortColumn(const SheetWindow& sheet, uint16_t first, uint16_t last);

// Block Sort: with a block marked, asks the key column (AskSortColumn, the block's first
// column offered) and "Order - (A)scending, (D)escending"; ESC at either ends the command with
// nothing changed. Then sorts the block's used rows (Spreadsheet::SortRows): when rows moved,
// the sheet is marked changed, recalculated (without display) when autoCalc is on, and its
// grid redrawn. The block stays marked. Nothing without a marked block.
void SortMarkedBlock(Application& app);

}  // namespace quorex

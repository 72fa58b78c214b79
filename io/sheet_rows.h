// The cells of a sheet in the order the workbook formats write them: row by row from the top,
// left to right within a row.
#pragma once

#include <string>
#include <vector>

#include "base/real.h"

namespace quorex {

class Cell;
class Spreadsheet;

std::vector<const Cell*> CellsInRowOrder(const Spreadsheet& sheet);

// A cell's text as the grid holds it (a label without its prefix character, a formula's
// text), in UTF-8.
std::string Utf8TextOf(const Cell& cell);

// What became of the cells a workbook writer could not write as they are, for one message
// after the save ("3 formulas saved as values"), or "".
struct WriteLoss {
  std::size_t formulasAsValues = 0;
  std::size_t cellsBeyondEdge = 0;  // past the format's last column or row

  std::string Text() const;
};

}  // namespace quorex

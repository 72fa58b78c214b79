/*
 * Prepares a sheet's cells for a workbook writer: gathers them in a sorted list, converts one
 * cell's text to UTF-8 and words the message on what was lost. The list points at the sheet's own
 * cells, so it is good only while none of them is removed or replaced.
 */
#include "io/sheet_rows.h"

#include <algorithm>

#include "base/cp437_text.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "sheet/spreadsheet.h"

namespace quorex {

std::vector<const Cell*> CellsInRowOrder(const Spreadsheet& sheet) {
  std::vector<const Cell*> cells;
  cells.reserve(static_cast<std::size_t>(sheet.cells().Count()));
  sheet.cells().VisitCells([&](const Cell* cell) { cells.push_back(cell); });
  std::sort(cells.begin(), cells.end(), [](const Cell* a, const Cell* b) {
    // Row first, then column: B1 comes before A2.
    return a->pos.row != b->pos.row ? a->pos.row < b->pos.row : a->pos.col < b->pos.col;
  });
  return cells;
}

std::string Utf8TextOf(const Cell& cell) {
  TextBuffer text;
  cell.CopyText(text);
  std::string_view view = text.View();
  // A Text cell's first character is its prefix mark, so 'abc gives abc. The view must not be
  // empty here, as remove_prefix would then be undefined.
  if (cell.Kind() == CellKind::Text && !view.empty()) view.remove_prefix(1);
  std::string utf8;
  AppendUtf8OfCp437(utf8, view);
  return utf8;
}

std::string WriteLoss::Text() const {
  std::string text;
  if (formulasAsValues > 0) {
    text = std::to_string(formulasAsValues) +
           (formulasAsValues == 1 ? " formula saved as a value" : " formulas saved as values");
  }
  // With both counts set the parts are joined: "2 formulas saved as values; 1 cell past the
  // format's last column not saved".
  if (cellsBeyondEdge > 0) {
    if (!text.empty()) text += "; ";
    text += std::to_string(cellsBeyondEdge) +
            (cellsBeyondEdge == 1 ? " cell past the format's last column not saved"
                                  : " cells past the format's last column not saved");
  }
  return text;
}

}  // namespace quorex

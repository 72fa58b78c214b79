// The column and row operations of a sheet: the checks that may refuse them and the step and
// progress they share; and the width change, which needs no move.
#include <algorithm>
#include <optional>
#include <utility>

#include "base/memory.h"
#include "cells/cell.h"
#include "sheet/spreadsheet.h"

namespace quorex {

Spreadsheet::LineResult Spreadsheet::InsertLine(LineAxis axis, uint16_t line, CellPos cursor,
                                                ShowErrorAndWait showError) {
  const bool columns = axis == LineAxis::Column;
  const uint16_t last = columns ? maxColumn : maxRow;
  if (line < 1 || line > last) return LineResult::NothingToMove;
  // Rows beyond the used extent cannot be inserted before (columns can: their widths and
  // formats move).
  if (!columns && line > lastUsed.row) return LineResult::NothingToMove;
  // No cell is lost to an insert: the last line's cells would have nowhere to go.
  if ((columns ? lastUsed.col : lastUsed.row) == last && cells_.Count() > 0) {
    return LineResult::LastLineInUse;
  }
  const LineShift shift{axis, LineChange::Insert, line, last};
  return MoveAndFinish(shift, shift.With(cursor, line), showError);
}

Spreadsheet::LineResult Spreadsheet::DeleteLine(LineAxis axis, uint16_t line, CellPos cursor,
                                                ShowErrorAndWait showError) {
  const bool columns = axis == LineAxis::Column;
  const uint16_t last = columns ? maxColumn : maxRow;
  if (line < 1 || line > last) return LineResult::NothingToMove;
  if (!columns && line > lastUsed.row) return LineResult::NothingToMove;
  const LineShift shift{axis, LineChange::Delete, line, last};
  return MoveAndFinish(shift, shift.With(cursor, line), showError);
}

std::string_view LineProgressText(const LineShift& shift) {
  const bool insert = shift.change == LineChange::Insert;
  if (shift.axis == LineAxis::Column) return insert ? "Inserting column" : "Deleting column";
  return insert ? "Inserting row" : "Deleting row";
}

Spreadsheet::LineResult Spreadsheet::MoveAndFinish(const LineShift& shift, CellPos focus,
                                                   ShowErrorAndWait showError) {
  // One step of the history; its first changed cell is the line's in the cursor's row
  // (column).
  const ChangeStep step(*this, StepDrawing::Window, focus);
  // The rebuild is in memory: its progress says what it does, not the load it once was.
  observer_->ShowProgress(LineProgressText(shift));
  const bool moved = MoveLines(shift, showError);
  observer_->ClearProgress();
  if (!moved) return LineResult::OutOfMemory;
  MarkChanged(true);
  return LineResult::Done;
}

bool Spreadsheet::SetColumnWidth(uint16_t column, uint8_t width, uint16_t cursorRow) {
  // The new width table and the new, empty span table are made beside the old ones; a
  // column at the default width has no entry.
  WidthTable newWidths(10, defaultWidth);
  if (!newWidths.Valid()) return false;
  for (WidthEntry* entry = widths_.FirstWidth(); entry != nullptr; entry = widths_.NextWidth()) {
    if (entry->col != column && !newWidths.SetWidth(entry->col, entry->width)) return false;
  }
  if (width != defaultWidth && !newWidths.SetWidth(column, width)) return false;
  OverflowTable newOverflow(OverflowChains);
  if (!newOverflow.Valid()) return false;
  const ChangeStep step(*this, StepDrawing::Window, CellPos{column, cursorRow});
  std::swap(widths_, newWidths);
  std::swap(overflow_, newOverflow);
  if (AddAllSpans(true) != nullptr) {
    std::swap(widths_, newWidths);
    std::swap(overflow_, newOverflow);
    return false;
  }
  history_.KeepWidths(std::move(newWidths));  // the old widths: the step's before-image
  MarkChanged(true);
  return true;
}

}  // namespace quorex

// The column and row commands of a sheet: their questions, the checks that may refuse them,
// and the end they share; and the width change, which needs no move.
#include <algorithm>
#include <optional>
#include <utility>

#include "base/memory.h"
#include "cells/cell.h"
#include "console/cell_prompts.h"
#include "console/message_line.h"
#include "console/prompts.h"
#include "sheet/spreadsheet.h"

namespace quorex {

namespace {

// The message of an insert refused because the last column (row) holds a cell.
constexpr std::string_view LastColumnInUse = "The last column is in use: nothing was inserted";
constexpr std::string_view LastRowInUse = "The last row is in use: nothing was inserted";

}  // namespace

Spreadsheet::LineResult Spreadsheet::InsertLine(LineAxis axis, uint16_t line,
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
  return MoveAndFinish(LineShift{axis, LineChange::Insert, line, last}, showError);
}

Spreadsheet::LineResult Spreadsheet::DeleteLine(LineAxis axis, uint16_t line,
                                                ShowErrorAndWait showError) {
  const bool columns = axis == LineAxis::Column;
  const uint16_t last = columns ? maxColumn : maxRow;
  if (line < 1 || line > last) return LineResult::NothingToMove;
  if (!columns && line > lastUsed.row) return LineResult::NothingToMove;
  return MoveAndFinish(LineShift{axis, LineChange::Delete, line, last}, showError);
}

std::string_view LineProgressText(const LineShift& shift) {
  const bool insert = shift.change == LineChange::Insert;
  if (shift.axis == LineAxis::Column) return insert ? "Inserting column" : "Deleting column";
  return insert ? "Inserting row" : "Deleting row";
}

Spreadsheet::LineResult Spreadsheet::MoveAndFinish(const LineShift& shift,
                                                   ShowErrorAndWait showError) {
  // One step of the history; its first changed cell is the line's in the cursor's row
  // (column).
  const ChangeStep step(*this, StepDrawing::Window, shift.With(cursor, shift.line));
  const uint16_t left = visible.topLeft.col;
  const uint16_t top = visible.topLeft.row;
  // The rebuild is in memory: its progress says what it does, not the load it once was.
  ShowProgress(LineProgressText(shift));
  const bool moved = MoveLines(shift, showError);
  ClearProgress();
  if (!moved) return LineResult::OutOfMemory;
  Activate();
  SetChanged(true);
  SetLeftColumn(left);
  SetTopRow(top);
  // Widths move with the columns, so the kept cursor may now lie outside the kept window.
  BringCursorIntoView();
  UpdateRightEdge();
  Redraw();
  return LineResult::Done;
}

void Spreadsheet::InsertColumn(ShowErrorAndWait showError) {
  const uint16_t column = AskColumn("Insert new column before column", maxColumn, columnLetters);
  if (column == 0) return;
  if (InsertLine(LineAxis::Column, column, showError) == LineResult::LastLineInUse) {
    showError(LastColumnInUse);
  }
}

void Spreadsheet::DeleteColumn(ShowErrorAndWait showError) {
  const uint16_t column = AskColumn("Column to delete", maxColumn, columnLetters);
  if (column != 0) DeleteLine(LineAxis::Column, column, showError);
}

void Spreadsheet::InsertRow(ShowErrorAndWait showError) {
  const uint16_t row = AskRow("Insert new row before row", maxRow);
  if (row == 0) return;
  if (InsertLine(LineAxis::Row, row, showError) == LineResult::LastLineInUse) {
    showError(LastRowInUse);
  }
}

void Spreadsheet::DeleteRow(ShowErrorAndWait showError) {
  const uint16_t row = AskRow("Row to delete", maxRow);
  if (row != 0) DeleteLine(LineAxis::Row, row, showError);
}

void Spreadsheet::ChangeWidth() {
  const uint16_t column = AskColumn("Column to change", maxColumn, columnLetters);
  if (column == 0) return;
  const NumberAnswer width = AskNumber("New width", WidthTable::MinWidth, gridWidth);
  if (!width.ok) return;
  SetColumnWidth(column, static_cast<uint8_t>(width.number));
}

bool Spreadsheet::SetColumnWidth(uint16_t column, uint8_t width) {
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
  const ChangeStep step(*this, StepDrawing::Window, CellPos{column, cursor.row});
  std::swap(widths_, newWidths);
  std::swap(overflow_, newOverflow);
  if (AddAllSpans(true) != nullptr) {
    std::swap(widths_, newWidths);
    std::swap(overflow_, newOverflow);
    return false;
  }
  history_.KeepWidths(std::move(newWidths));  // the old widths: the step's before-image

  SetLeftColumn(visible.topLeft.col);
  SetChanged(true);
  if (cursor.col > visible.bottomRight.col) SetLeftColumn(cursor.col);
  BringCursorIntoView();
  UpdateRightEdge();
  Redraw();
  return true;
}

}  // namespace quorex

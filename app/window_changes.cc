// A sheet window's side of the changes that reach the whole sheet: the column and row
// commands with their questions, the width change, undo and redo, and Zap. The model does
// each change (sheet/column_row_ops.cc, sheet/undo_redo.cc); the window asks before it and
// lays out and draws after it.
#include <algorithm>

#include "app/sheet_window.h"
#include "cells/width_table.h"
#include "console/cell_prompts.h"
#include "console/prompts.h"

namespace quorex {

namespace {

// The message of an insert refused because the last column (row) holds a cell.
constexpr std::string_view LastColumnInUse = "The last column is in use: nothing was inserted";
constexpr std::string_view LastRowInUse = "The last row is in use: nothing was inserted";

}  // namespace

SheetWindow::LineResult SheetWindow::InsertLine(LineAxis axis, uint16_t line,
                                                ShowErrorAndWait showError) {
  const uint16_t left = visible.topLeft.col;
  const uint16_t top = visible.topLeft.row;
  return Finish(Spreadsheet::InsertLine(axis, line, cursor, showError), left, top);
}

SheetWindow::LineResult SheetWindow::DeleteLine(LineAxis axis, uint16_t line,
                                                ShowErrorAndWait showError) {
  const uint16_t left = visible.topLeft.col;
  const uint16_t top = visible.topLeft.row;
  return Finish(Spreadsheet::DeleteLine(axis, line, cursor, showError), left, top);
}

SheetWindow::LineResult SheetWindow::Finish(LineResult result, uint16_t left, uint16_t top) {
  if (result != LineResult::Done) return result;
  blockMarked = false;
  Activate();
  ShowChangedMark();
  SetLeftColumn(left);
  SetTopRow(top);
  // Widths move with the columns, so the kept cursor may now lie outside the kept window.
  BringCursorIntoView();
  UpdateRightEdge();
  Redraw();
  return result;
}

void SheetWindow::InsertColumn(ShowErrorAndWait showError) {
  const uint16_t column = AskColumn("Insert new column before column", maxColumn, columnLetters);
  if (column == 0) return;
  if (InsertLine(LineAxis::Column, column, showError) == LineResult::LastLineInUse) {
    showError(LastColumnInUse);
  }
}

void SheetWindow::DeleteColumn(ShowErrorAndWait showError) {
  const uint16_t column = AskColumn("Column to delete", maxColumn, columnLetters);
  if (column != 0) DeleteLine(LineAxis::Column, column, showError);
}

void SheetWindow::InsertRow(ShowErrorAndWait showError) {
  const uint16_t row = AskRow("Insert new row before row", maxRow);
  if (row == 0) return;
  if (InsertLine(LineAxis::Row, row, showError) == LineResult::LastLineInUse) {
    showError(LastRowInUse);
  }
}

void SheetWindow::DeleteRow(ShowErrorAndWait showError) {
  const uint16_t row = AskRow("Row to delete", maxRow);
  if (row != 0) DeleteLine(LineAxis::Row, row, showError);
}

void SheetWindow::ChangeWidth() {
  const uint16_t column = AskColumn("Column to change", maxColumn, columnLetters);
  if (column == 0) return;
  const NumberAnswer width = AskNumber("New width", WidthTable::MinWidth, gridWidth);
  if (!width.ok) return;
  SetColumnWidth(column, static_cast<uint8_t>(width.number));
}

bool SheetWindow::SetColumnWidth(uint16_t column, uint8_t width) {
  if (!Spreadsheet::SetColumnWidth(column, width, cursor.row)) return false;
  SetLeftColumn(visible.topLeft.col);
  ShowChangedMark();
  if (cursor.col > visible.bottomRight.col) SetLeftColumn(cursor.col);
  BringCursorIntoView();
  UpdateRightEdge();
  Redraw();
  return true;
}

bool SheetWindow::Undo(ShowErrorAndWait showError) {
  const HistoryStep* step = UndoStep();
  if (step == nullptr) return false;
  ShowStep(*step, showError);
  return true;
}

bool SheetWindow::Redo(ShowErrorAndWait showError) {
  const HistoryStep* step = RedoStep();
  if (step == nullptr) return false;
  ShowStep(*step, showError);
  return true;
}

void SheetWindow::ShowStep(const HistoryStep& step, ShowErrorAndWait showError) {
  ShowChangedMark();
  const CellPos old = cursor;
  cursor = CellPos{std::clamp<uint16_t>(step.focus.col, 1, maxColumn),
                   std::clamp<uint16_t>(step.focus.row, 1, maxRow)};
  const bool window = step.drawing == StepDrawing::Window;
  if (window) {
    // Widths may have changed: the same left column and top row, laid out again.
    SetLeftColumn(visible.topLeft.col);
    SetTopRow(visible.topLeft.row);
    UpdateRightEdge();
  }
  const bool moved = BringCursorIntoView();
  const bool cursorRow = step.drawing == StepDrawing::CursorRow && !moved;
  if (autoCalc) Recalc(cursorRow, showError);
  if (window || moved) {
    Redraw();
  } else if (step.drawing == StepDrawing::Grid) {
    DrawGrid();
  } else {
    // The cursor bar leaves its old cell.
    if (!(old == cursor) && visible.Contains(old)) DrawCell(old);
    DrawBlock(Block(cursor, CellPos{visible.bottomRight.col, cursor.row}));
  }
  ShowMemory();
}

bool SheetWindow::Zap() {
  if (!Spreadsheet::Zap()) return false;
  cursor = CellPos{1, 1};
  blockMarked = false;
  return true;
}

}  // namespace quorex

// SheetWindow: one open sheet as the program shows it. It is the sheet model
// (sheet/spreadsheet.h) with its window: the window's layout and visible range, the drawing
// of its grid in the smallest unit that covers a change, its cell cursor and marked block,
// and the questions the commands ask about it (the save question, the print dialog, the
// column and row questions). Up to five windows are open at once, linked through `next` in
// the application's list (app/sheet_windows.h), each drawn in its own horizontal window.
//
// The window is the observer of its own sheet (sheet/sheet_observer.h): the progress of the
// sheet's long operations goes to the message line, and the cells a shown recalculation
// computed are redrawn where visible. Where the window adds to a model operation of the same
// name (Init, InsertLine, SetColumnWidth, Zap, ...) it hides the model's and calls it: the
// model does the change, the window lays out and draws.
//
// A window is built in two steps: the object is made (New<SheetWindow>()), then Init (or a
// load) constructs its contents and SetWindow gives it its window. Done followed by Init (or a
// load) rebuilds the contents in place and keeps the window: `number`, `gridRows`, the screen
// areas, `block` and `next` survive it. The operations are split over several files:
//   sheet_window.cc    construction, window layout and visible range, the observer
//   grid_display.cc    drawing of the grid, headers, title, status and contents rows
//   window_changes.cc  the window's side of the whole-sheet changes: column and row
//                      operations and their questions, width changes, undo and redo, Zap
//   sheet_questions.cc loading and saving with their progress and messages, the save question
//   print_dialog.cc    the Print command's questions (the pages: sheet/print.h)
//
// Invariants: visible holds whole columns packed from the grid's left edge (the left column is
// always shown, even alone and wider than the grid); columnX[0 .. right - left] holds their
// start columns and right - left < columnSlots; the visible rows fill the grid (gridRows rows
// unless the sheet has fewer) and gridRows <= maxRow.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/show_error.h"
#include "cells/cell_pos.h"
#include "cells/line_shift.h"
#include "console/screen.h"
#include "sheet/sheet_io.h"
#include "sheet/sheet_observer.h"
#include "sheet/spreadsheet.h"

namespace quorex {

// How long the Print command waits for an output that takes no bytes before it asks "The
// printer does not respond: keep waiting (Y/N)?".
inline constexpr int64_t PrinterPatienceMs = 10000;
// Sets that time (tests).
void SetPrinterPatienceMs(int64_t ms);

class SheetWindow : public Spreadsheet, private SheetObserver {
 public:
  // The most column slots a window can need: the widest grid (255 columns) of the narrowest
  // columns (3).
  static constexpr int MaxColumnSlots = 255 / 3;

  SheetWindow() { SetObserver(*this); }

  // ---- Construction and window layout (sheet_window.cc) ----

  // Spreadsheet::Init, then the window's own state: cursor at (1, 1), left column and top row
  // 1, no block mark, not current, and as many column slots as the screen's width needs.
  // The fields it does not touch (number, gridRows, the screen areas, block, next) keep their
  // values. False, with nothing changed, when memory ran out.
  bool Init(uint32_t cellCountHint, uint16_t maxColumn, uint16_t maxRow, uint8_t maxDecimals,
            uint8_t defaultWidth);
  bool Init(uint32_t cellCountHint = 0) {
    return Init(cellCountHint, SheetMaxColumn, SheetMaxRow, SheetMaxDecimals, SheetDefaultWidth);
  }

  // Gives the sheet its window number and its window rectangle (inclusive screen columns and
  // rows from 1): the header row, gridRows = y2 - y1 - 2 cell rows, the status row and the
  // contents row. Lays the visible range out again from the current left column and top row,
  // then brings the cursor back into view (BringCursorIntoView) when the new size left it out.
  void SetWindow(uint8_t number, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);

  // Re-base the visible range on one edge and compute the opposite one (columns: packed from
  // the grid's left edge; rows: the window is always filled).
  void SetLeftColumn(uint16_t column);
  void SetRightColumn(uint16_t column);
  void SetTopRow(uint16_t row);
  void SetBottomRow(uint16_t row);
  // Given the left column, finds the right column and fills columnX from index 0.
  void LayoutFromLeft();
  // Given the right column, finds the left column and fills columnX packed from the left.
  void LayoutFromRight();
  // Recomputes stripArea and noStrip after the visible columns changed.
  void UpdateRightEdge();
  // Drawing and the one-step moves rely on the cursor cell being visible. When a change of
  // the window or of the columns (a width change, a column deleted) left it outside the
  // visible range, the range is re-based on the cursor: right of the window its column
  // becomes the right column, left of it the left column; below the window its row becomes
  // the bottom row, above it the top row; then UpdateRightEdge. Draws nothing: true when the
  // range moved, and the caller redraws the grid or the window.
  bool BringCursorIntoView();

  // Screen column at which a visible column starts.
  uint8_t ColumnX(uint16_t column) const;
  // Screen row of a visible row.
  uint8_t RowY(uint16_t row) const;

  // Set or clear isCurrent and redraw the title.
  void Activate();
  void Deactivate();

  // ---- Drawing (grid_display.cc) ----

  // The text of one cell position exactly ColumnWidth(pos.col) characters wide, as the grid
  // shows it, and its attribute byte in `colour` (the cursor and the marked block
  // highlighted).
  std::string CellText(CellPos pos, uint8_t& colour) const;
  using Spreadsheet::CellText;
  // One position; it must be visible.
  void DrawCell(CellPos pos) const;
  // Every visible position of a block, row by row from the top, each row left to right.
  void DrawBlock(const Block& block) const;
  // The visible positions of one column or one row.
  void DrawColumn(uint16_t column) const;
  void DrawRow(uint16_t row) const;
  // The positions whose membership differs between two blocks that share their first corner.
  void DrawBlockChange(const Block& oldBlock, const Block& newBlock) const;
  // The whole grid (cleared first).
  void DrawGrid() const;
  // The column letters and the row numbers.
  void DrawColumnHeaders() const;
  void DrawRowNumbers() const;
  // The corner: window number, current marker (character 4), "A" (autoCalc), "F" (formula
  // display).
  void DrawTitle() const;
  // The status row's cell name and kind, and the contents row, for the cursor cell.
  void ShowCellInfo() const;
  // "No file" or the file name's absolute path on the status row.
  void ShowFileName() const;
  // Sets `changed` (MarkChanged) and shows the changed mark ('*' or a blank).
  void SetChanged(bool flag);
  // Shows the changed mark for `changed` as it is.
  void ShowChangedMark() const;
  // The free-memory figure on screen row 1.
  void ShowMemory() const;
  // The whole window.
  void Redraw() const;
  // Switches formulaDisplay, refreshes the formula cells' overflow spans, redraws the grid.
  void ToggleFormulaDisplay();

  // ---- Loading and saving (sheet_questions.cc) ----

  // ReadFile with "Loading spreadsheet" shown meanwhile, and through showError the
  // recalculation's syntax message and afterwards the load's own: "Cannot open file", "Not a
  // Quorex v2.0 spreadsheet file", or the damage message. Sets the window's state as Init
  // does and draws nothing of the window: the caller sets the visible range and draws.
  LoadResult Load(std::string_view name, ShowErrorAndWait showError);
  // WriteFile with "Saving spreadsheet" shown meanwhile. On success fileName becomes the name
  // and the sheet is marked unchanged (SetChanged); on failure "Cannot open file" or "Disk
  // full" goes to showError and the name and the changed flag stay as they were. True when
  // saved.
  bool SaveTo(std::string_view name, ShowErrorAndWait showError);
  // The save question: nothing when the sheet has no changes; otherwise "Save spreadsheet",
  // then the file name (the sheet's own, or "File to save" while there is none), "The file
  // exists.  Overwrite it" for an existing file (no asks for another name, ESC stops), and
  // SaveTo (its message through showError). Tells whether the sheet was saved, declined, or
  // its save failed. With `save` given, that procedure writes the named file in SaveTo's
  // place (the program's saves in the format the sheet or the name asks for) and tells
  // whether it saved.
  SaveAnswer AskSave(ShowErrorAndWait showError,
                     const std::function<bool(std::string_view name)>& save = {});

  // ---- Printing (print_dialog.cc) ----

  // Asks "File to print to (ENTER = Printer)" (ESC ends; empty or "PRN" in any case is the
  // printer; an existing file asks "The file exists.  Overwrite it", where N asks for a name
  // again), "Compress the printing" and "Print the borders" (ESC ends), then prints with
  // "Printing page N" on the message line; ESC stops after the current page. A problem is
  // shown through showError when the print has ended. The sheet is not changed.
  void Print(ShowErrorAndWait showError) const;

  // ---- Column and row operations, undo, redo and Zap (window_changes.cc) ----

  // The Column and Row menu commands. Each asks its question on the message line ("Insert
  // new column before column", "Column to delete", "Insert new row before row", "Row to
  // delete"; "Column to change" and "New width" from 3 to gridWidth); a cancelled question
  // changes nothing. Then InsertLine, DeleteLine or SetColumnWidth does the work; an insert
  // refused because the last column (row) is in use, and the recalculation's syntax message,
  // are told through showError.
  void InsertColumn(ShowErrorAndWait showError);
  void DeleteColumn(ShowErrorAndWait showError);
  void InsertRow(ShowErrorAndWait showError);
  void DeleteRow(ShowErrorAndWait showError);
  void ChangeWidth();

  // The model's InsertLine and DeleteLine with the cursor's position; when they moved the
  // lines, the sheet is current, has the block mark off, keeps its cursor and window
  // position (the cursor brought back into view) and is redrawn.
  LineResult InsertLine(LineAxis axis, uint16_t line, ShowErrorAndWait showError);
  LineResult DeleteLine(LineAxis axis, uint16_t line, ShowErrorAndWait showError);
  // The model's SetColumnWidth; when done, the window is laid out again keeping the cursor
  // in view, the changed mark shown and the window redrawn. False when memory ran out:
  // nothing drawn.
  bool SetColumnWidth(uint16_t column, uint8_t width);

  // UndoStep (RedoStep), then the step shown: the changed mark, the cursor on the step's
  // first changed cell (the window moved only when it must), a recalculation when autoCalc is
  // on (syntax messages to showError), and a redraw of what the step's command draws. The
  // marked block is the caller's to cancel first. False, with nothing done, when there is no
  // such step.
  bool Undo(ShowErrorAndWait showError);
  bool Redo(ShowErrorAndWait showError);
  // The model's Zap, then the cursor at (1, 1) and the block mark off. Draws nothing and
  // leaves `changed` to the caller. False, with the sheet as it was, when memory ran out.
  bool Zap();

  // ---- Fields ----

  uint8_t number = 0;        // window number (position in the list), not touched by Init
  uint8_t columnSlots = 24;  // the most columns the window can show (at least gridWidth / 3)
  bool isCurrent = false;
  CellPos cursor{1, 1};
  Block visible{{1, 1}, {1, 1}};  // (left column, top row) to (right column, bottom row)
  Block block{{1, 1}, {1, 1}};    // the marked block, not touched by Init
  bool blockMarked = false;
  uint8_t gridRows = 1;  // cell rows of the window, not touched by Init
  ScreenArea gridArea;
  ScreenArea headerArea;
  ScreenArea rowNumberArea;
  ScreenArea cornerArea;
  ScreenArea statusArea;
  ScreenArea contentsArea;
  ScreenArea stripArea;
  bool noStrip = true;
  // Start positions of the visible columns, index 0 the left column; columnSlots are in use.
  std::array<uint8_t, MaxColumnSlots> columnX{};
  SheetWindow* next = nullptr;  // the next sheet of the list, not touched by Init

  // Positions drawn by DrawCell since the sheet was made; read by tests and measurements to
  // see how much a change redraws.
  mutable uint64_t drawnCells = 0;

 private:
  // The window's state as Init leaves it (see Init).
  void ResetView();
  // After an exchange: the changed mark, recalculation, cursor, layout and drawing.
  void ShowStep(const HistoryStep& step, ShowErrorAndWait showError);
  // InsertLine's and DeleteLine's end once the model moved the lines: the sheet current and
  // changed, its window on the left column and top row it had, with the cursor brought into
  // view, redrawn.
  LineResult Finish(LineResult result, uint16_t left, uint16_t top);

  // The observer of the window's own sheet: progress on the message line, the visible range
  // as the shown positions, their redraws, the free memory shown after a shown recalculation.
  void ShowProgress(std::string_view message) override;
  void ProgressTick() override;
  void ClearProgress() override;
  Block ShownBlock() const override;
  void RedrawCell(CellPos pos) override;
  void RedrawBlock(const Block& block) override;
  void RecalcShown() override;
};

}  // namespace quorex

// Cell entry, Del and Goto on the current sheet.
#include "app/cell_commands.h"

#include <string_view>

#include "app/application.h"
#include "app/sheet_window.h"
#include "base/memory.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "console/cell_prompts.h"
#include "console/line_editor.h"
#include "console/message_line.h"
#include "sheet/history.h"

namespace quorex {
namespace {

// The cell-entry procedure shared by typing and Edit. The editor starts with `typed` (one
// character) or, for Edit (typed 0), with the text that re-creates the cursor cell.
void RunCellEntry(const char* typed) {
  SheetWindow* sheet = application.currentSheet;
  if (sheet == nullptr) return;
  application.entryEditor = MakeOwned<LineEditor>(1, 0, -1, 0, false);
  LineEditor* editor = application.entryEditor.get();
  if (editor == nullptr) return;

  bool filled;
  if (typed != nullptr) {
    filled = editor->text.Assign(std::string_view(typed, 1));
  } else {
    const Cell* cell = sheet->cells().CellAt(sheet->cursor);
    cell->EditText(sheet->maxDecimals, editor->text);
    filled = cell == sharedEmptyCell || editor->text.Length() != 0;
  }
  if (!filled) {
    application.entryEditor.reset();
    return;
  }

  TextBuffer& text = editor->text;
  // The entry is one step of the sheet's history.
  ChangeStep step(*sheet, StepDrawing::CursorRow, sheet->cursor);
  bool changed = false;
  int start = 0;  // after the last character the first time
  bool parsed = false;
  do {
    editor->Edit(start);
    parsed = false;
    if (text.Length() != 0) {
      const Spreadsheet::EntryResult entry = sheet->EnterText(sheet->cursor, text);
      parsed = entry.parsed();
      changed = entry.changed;
      if (!parsed) {
        ShowError(entry.message());
        start = entry.errorPosition;
      }
    }
  } while (text.Length() != 0 && !parsed);

  if (!changed) step.Cancel();
  if (changed) {
    sheet->SetChanged(true);
    if (sheet->autoCalc) sheet->Recalc(true, ShowError);
    RedrawCursorRow(*sheet);
  }
  editor->area.Clear();
  application.entryEditor.reset();
  sheet->ShowMemory();
}

}  // namespace

void RedrawCursorRow(const SheetWindow& sheet) {
  const CellPos from = sheet.cursor;
  sheet.DrawBlock(Block(from, CellPos{sheet.visible.bottomRight.col, from.row}));
}

void EnterCell(uint8_t firstCharacter) {
  const char typed = static_cast<char>(firstCharacter);
  RunCellEntry(&typed);
}

void EditCell() { RunCellEntry(nullptr); }

void DeleteCurrentCell() {
  SheetWindow* sheet = application.currentSheet;
  if (sheet == nullptr) return;
  bool deleted = false;
  {
    const ChangeStep step(*sheet, StepDrawing::CursorRow, sheet->cursor);
    sheet->DeleteCell(sheet->cursor, deleted);
  }
  if (!deleted) return;
  sheet->UpdateExtent(sheet->cursor);
  sheet->SetChanged(true);
  if (sheet->autoCalc) sheet->Recalc(true, ShowError);
  RedrawCursorRow(*sheet);
  sheet->ShowMemory();
}

void GotoCell() {
  SheetWindow* sheet = application.currentSheet;
  if (sheet == nullptr) return;
  const CellAnswer answer = AskCell("Go to cell", sheet->maxColumn, sheet->maxRow,
                                    sheet->columnLetters, sheet->rowNumberWidth);
  if (!answer.ok) return;
  const CellPos old = sheet->cursor;
  sheet->cursor = answer.pos;
  if (sheet->visible.Contains(answer.pos)) {
    sheet->DrawCell(old);
    sheet->DrawCell(answer.pos);
    return;
  }
  sheet->SetLeftColumn(answer.pos.col);
  sheet->SetTopRow(answer.pos.row);
  // The visible columns changed: the blank strip right of them moves too, or a later scroll
  // would clear the wrong part of the grid.
  sheet->UpdateRightEdge();
  sheet->Redraw();
}

}  // namespace quorex

// Cell entry, Del and Goto on the current sheet.
#include "app/cell_commands.h"

#include <optional>
#include <string_view>

#include "app/application.h"
#include "base/memory.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "console/cell_prompts.h"
#include "console/line_editor.h"
#include "console/message_line.h"
#include "sheet/history.h"
#include "app/sheet_window.h"

namespace quorex {
namespace {

// The cell-entry procedure shared by typing, a pasted line and Edit. The editor starts with
// `typed` or, for Edit (no text), with the text that re-creates the cursor cell.
void RunCellEntry(Application& app, std::optional<std::string_view> typed) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr) return;
  app.entryEditor = MakeOwned<LineEditor>(1, 0, -1, 0, false);
  LineEditor* editor = app.entryEditor.get();
  if (editor == nullptr) return;

  bool filled;
  if (typed.has_value()) {
    filled = editor->text.Assign(*typed);
  } else {
    const Cell* cell = sheet->cells().CellAt(sheet->cursor);
    cell->EditText(sheet->maxDecimals, editor->text);
    filled = cell == sharedEmptyCell || editor->text.Length() != 0;
  }
  if (!filled) {
    app.entryEditor.reset();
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
  app.entryEditor.reset();
  sheet->ShowMemory();
}

}  // namespace

void RedrawCursorRow(const SheetWindow& sheet) {
  const CellPos from = sheet.cursor;
  sheet.DrawBlock(Block(from, CellPos{sheet.visible.bottomRight.col, from.row}));
}

void EnterCell(Application& app, uint8_t firstCharacter) {
  const char typed = static_cast<char>(firstCharacter);
  RunCellEntry(app, std::string_view(&typed, 1));
}

void EnterCellText(Application& app, std::string_view text) {
  RunCellEntry(app, text.substr(0, TextBuffer::MaxLength));
}

void EditCell(Application& app) { RunCellEntry(app, std::nullopt); }

void DeleteCurrentCell(Application& app) {
  SheetWindow* sheet = app.currentSheet;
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

void GotoCell(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr) return;
  const CellAnswer answer = AskCell("Go to cell", sheet->maxColumn, sheet->maxRow,
                                    sheet->columnLetters, sheet->rowNumberWidth);
  if (!answer.ok) return;
  JumpCursor(*sheet, answer.pos);
}

void JumpCursor(SheetWindow& sheet, CellPos pos) {
  const CellPos old = sheet.cursor;
  sheet.cursor = pos;
  if (sheet.visible.Contains(pos)) {
    sheet.DrawCell(old);
    sheet.DrawCell(pos);
    return;
  }
  sheet.SetLeftColumn(pos.col);
  sheet.SetTopRow(pos.row);
  // The visible columns changed: the blank strip right of them moves too, or a later scroll
  // would clear the wrong part of the grid.
  sheet.UpdateRightEdge();
  sheet.Redraw();
}

}  // namespace quorex

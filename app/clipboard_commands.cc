// Paste and copy through the terminal.
#include "app/clipboard_commands.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "app/application.h"
#include "app/cell_commands.h"
#include "app/sheet_window.h"
#include "base/cp437_text.h"
#include "base/memory.h"
#include "cells/cell.h"
#include "cells/cell_pos.h"
#include "cells/text_buffer.h"
#include "console/keyboard.h"
#include "console/message_line.h"
#include "console/terminal.h"
#include "io/paste_grid.h"
#include "sheet/cell_find.h"
#include "sheet/history.h"

namespace quorex {

namespace {

// Enters one field (code page 437) at pos: what cell entry makes of it, or, when entry would
// refuse it, a label of the whole field. False when memory ran out.
bool EnterField(SheetWindow& sheet, CellPos pos, std::string_view field) {
  TextBuffer text;
  if (!text.Assign(field.substr(0, TextBuffer::MaxLength))) return false;
  const Spreadsheet::EntryResult entry = sheet.EnterText(pos, text);
  if (entry.parsed()) return entry.changed;
  if (!text.Assign("'") || !text.Insert(field.substr(0, TextBuffer::MaxLength - 1), 2)) {
    return false;
  }
  return sheet.EnterText(pos, text).changed;
}

}  // namespace

void PasteIntoSheet(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr) return;
  // The pasted text is split into fields as strings: without memory for them nothing is
  // entered, reported once.
  PasteGrid grid;
  uint32_t unmapped = 0;
  std::string oneLine;
  try {
    const std::string pasted = TakePastedText();
    if (pasted.empty()) return;
    grid = SplitPaste(pasted);
    if (grid.oneLine) oneLine = Cp437OfUtf8(grid.line, unmapped);
  } catch (const std::bad_alloc&) {
    ReportAllocFailure(1);
    return;
  }
  if (grid.oneLine) {
    EnterCellText(app, oneLine);
    return;
  }
  const CellPos at = sheet->cursor;
  if (at.col + grid.Columns() - 1 > sheet->maxColumn ||
      at.row + grid.rows.size() - 1 > sheet->maxRow) {
    ShowError("The paste does not fit: it runs past the last column or row");
    return;
  }
  bool changed = false;
  bool noMemory = false;
  {
    const ChangeStep step(*sheet, StepDrawing::Grid, at);
    bool stored = true;
    for (std::size_t r = 0; stored && r < grid.rows.size(); ++r) {
      const std::vector<std::string>& row = grid.rows[r];
      for (std::size_t c = 0; stored && c < row.size(); ++c) {
        if (row[c].empty()) continue;  // as an empty entry: the cell stays as it is
        ProgressTick();
        const CellPos pos{static_cast<uint16_t>(at.col + c), static_cast<uint16_t>(at.row + r)};
        // A field's text that cannot be had stops the paste there, the cells entered so far
        // kept (and marked changed below).
        try {
          stored = EnterField(*sheet, pos, Cp437OfUtf8(row[c], unmapped));
        } catch (const std::bad_alloc&) {
          stored = false;
          noMemory = true;
        }
        changed = changed || stored;
      }
    }
  }
  if (noMemory) ReportAllocFailure(1);
  if (!changed) return;
  sheet->SetChanged(true);
  if (sheet->autoCalc) sheet->Recalc(false, ShowError);
  sheet->DrawGrid();
  sheet->ShowMemory();
}

std::string BlockText(const SheetWindow& sheet, const Block& block) {
  std::string text;
  const uint16_t right = std::min(block.bottomRight.col, sheet.lastUsed.col);
  const uint16_t bottom = std::min(block.bottomRight.row, sheet.lastUsed.row);
  for (uint32_t row = block.topLeft.row; row <= bottom; ++row) {
    for (uint32_t col = block.topLeft.col; col <= right; ++col) {
      if (col > block.topLeft.col) text += '\t';
      const CellPos pos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)};
      AppendUtf8OfCp437(text, FindText(sheet, *sheet.cells().CellAt(pos)));
      if (text.size() > MaxClipboardBytes) return text;
    }
    text += '\n';
  }
  return text;
}

void CopyBlockOut(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  Terminal* terminal = ActiveTerminal();
  if (sheet == nullptr || terminal == nullptr || !sheet->blockMarked) return;
  // The block's text is a string: without memory for it nothing is copied, reported once.
  try {
    const std::string text = BlockText(*sheet, sheet->block);
    if (text.size() > MaxClipboardBytes) {
      ShowError("The block is too large for the clipboard");
      return;
    }
    terminal->SetClipboard(text);
  } catch (const std::bad_alloc&) {
    ReportAllocFailure(1);
  }
}

}  // namespace quorex

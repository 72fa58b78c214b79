// Block Delete and Block Copy.
#include "app/block_commands.h"

#include <cstdint>

#include "app/application.h"
#include "app/cursor_moves.h"
#include "app/sheet_windows.h"
#include "console/cell_prompts.h"
#include "console/message_line.h"
#include "console/prompts.h"
#include "sheet/history.h"
#include "app/sheet_window.h"

namespace quorex {

void DeleteMarkedBlock(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr || !sheet->blockMarked) return;
  bool deleted = false;
  {
    // The step lives only inside these braces, so it has ended before the extent, the
    // recalculation and the redraw below.
    const ChangeStep step(*sheet, StepDrawing::Grid, sheet->block.topLeft);
    sheet->DeleteBlock(sheet->block, deleted);
  }
  // A block of empty cells leaves the changed flag alone and gets no grid redraw, so
  // CancelBlockMark has to take the mark off here.
  if (!deleted) {
    CancelBlockMark(*sheet);
    return;
  }
  sheet->blockMarked = false;  // the grid redraw below shows it
  sheet->UpdateExtent(sheet->lastUsed);
  sheet->SetChanged(true);
  if (sheet->autoCalc) sheet->Recalc(false, ShowError);
  sheet->ShowMemory();
  sheet->DrawGrid();
}

void CopyBlock(Application& app) {
  SheetWindow* source = app.currentSheet;
  if (source == nullptr || !source->blockMarked) return;

  int32_t number = 0;
  // With one sheet open the question is skipped and number stays 0, which stands for the current
  // sheet.
  if (app.sheetCount > 1) {
    const NumberAnswer answer =
        AskNumber("Copy to spreadsheet number (0 = current)", 0, app.sheetCount);
    if (!answer.ok) return;
    number = answer.number;
  }
  const CellAnswer to = AskCell("Copy to cell", source->maxColumn, source->maxRow,
                                source->columnLetters, source->rowNumberWidth);
  if (!to.ok) return;
  const YesNoAnswer columns = AskYesNo("Copy formula columns literally");
  if (columns.cancelled) return;
  const YesNoAnswer rows = AskYesNo("Copy formula rows literally");
  if (rows.cancelled) return;

  ShowProgress("Copying block");
  // 0, or a number for which no sheet comes back, means the source itself. The current sheet's own
  // number also gives dest equal to source, but with number not 0.
  SheetWindow* dest = number == 0 ? source : SheetNumber(app, static_cast<uint8_t>(number));
  if (dest == nullptr) dest = source;
  bool changed;
  {
    // A step of the destination sheet's history.
    const ChangeStep step(*dest, StepDrawing::Grid, to.pos);
    changed = dest->CopyCells(*source, source->block, to.pos, columns.yes, rows.yes);
  }

  if (changed) {
    if (number == 0) source->blockMarked = false;  // the grid redraw below shows it
    dest->UpdateExtent(dest->lastUsed);
    dest->SetChanged(true);
    if (dest->autoCalc) dest->Recalc(false, ShowError);
    dest->DrawGrid();
    dest->ShowMemory();
    // DrawGrid was called on dest only, so the mark in the source sheet is taken off separately.
    if (number != 0) CancelBlockMark(*source);
  } else {
    // No cell changed, so the sheet is neither recalculated nor redrawn and only the mark goes.
    CancelBlockMark(*source);
  }
  ClearProgress();
}

}  // namespace quorex

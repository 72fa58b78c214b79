// Block Sort's questions and its ending.
#include "app/sort_command.h"

#include <cstdint>

#include "app/application.h"
#include "base/fixed_text.h"
#include "base/memory.h"
#include "base/text_conv.h"
#include "console/line_editor.h"
#include "console/message_line.h"
#include "console/prompts.h"
#include "app/sheet_window.h"

namespace quorex {

namespace {

constexpr char SortColumnPrompt[] = "Sort by column";
constexpr char SortOrderPrompt[] = "Order - (A)scending, (D)escending";

}  // namespace

uint16_t AskSortColumn(const SheetWindow& sheet, uint16_t first, uint16_t last) {
  Owned<LineEditor> editor = MakePromptEditor(SortColumnPrompt, sheet.columnLetters, true);
  if (!editor) {
    BlankMessageLine();
    return 0;
  }
  const PromptLine shown(SortColumnPrompt, ": ");
  uint16_t column = 0;
  editor->text.Assign(ColumnLetters(first));
  for (;;) {
    editor->Edit(0);
    if (editor->Escaped() || editor->text.Length() == 0) break;
    // The letters become a column number and the range is checked on numbers: with a block from A
    // to B, C gives 3 and is refused.
    column = ColumnOfLetters(editor->text.View(), sheet.maxColumn);
    if (column >= first && column <= last) break;
    // Without this reset, ESC after a refused column would return that column, because the loop's
    // first break leaves before column is set again.
    column = 0;
    FixedText complaint("You must enter a column from ");
    complaint.Append(ColumnLetters(first)).Append(" to ").Append(ColumnLetters(last));
    ShowError(complaint);
  }
  // The area belongs to the editor, so it is cleared before the editor is released.
  editor->area.Clear();
  editor.reset();
  BlankMessageLine();
  return column;
}

void SortMarkedBlock(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr || !sheet->blockMarked) return;
  const Block block = sheet->block;
  const uint16_t column = AskSortColumn(*sheet, block.topLeft.col, block.bottomRight.col);
  if (column == 0) return;
  const KeyAnswer order = AskKey(SortOrderPrompt, "AD");
  if (order.cancelled) return;
  const SortResult sorted = sheet->SortRows(
      block, column, order.key == 'D' ? SortOrder::Descending : SortOrder::Ascending);
  // Any other result leaves before the sheet is marked changed or redrawn.
  if (sorted != SortResult::Sorted) return;
  sheet->SetChanged(true);
  // Recalculated before DrawGrid, so that the grid is drawn with the new values.
  if (sheet->autoCalc) sheet->Recalc(false, ShowError);
  sheet->DrawGrid();
  sheet->ShowMemory();
}

}  // namespace quorex

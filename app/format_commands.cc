// The format dialog and the format commands.
#include "app/format_commands.h"

#include "app/application.h"
#include "app/cell_commands.h"
#include "console/prompts.h"
#include "sheet/history.h"
#include "app/sheet_window.h"

namespace quorex {
namespace {

// What the block commands share: the formats of the block were changed (perhaps only part-way,
// when memory ran out, which changes the table all the same), so the sheet is marked changed
// and the grid is redrawn.
void ShowBlockFormats(SheetWindow& sheet) {
  sheet.SetChanged(true);
  sheet.DrawGrid();
  sheet.ShowMemory();
}

// The style of a date format, in the order of DateStyle.
constexpr char kDateStyleKeys[] = "IDMOTBH";

// The date question: which style; false when cancelled with ESC.
bool AskDateFormat(CellFormat& format) {
  const KeyAnswer style = AskKey(
      "Date - (I)SO, (D)ay/month, (M)onth/day, d(O)ts, (T)ime, (B)oth, (H)our:min",
      kDateStyleKeys);
  if (style.cancelled) return false;
  for (int i = 0; kDateStyleKeys[i] != 0; ++i) {
    if (kDateStyleKeys[i] == style.key) format = CellFormat::Date(i);
  }
  return true;
}

}  // namespace

bool AskFormat(uint8_t maxDecimals, CellFormat& format) {
  const YesNoAnswer dollar = AskYesNo("Dollar format");
  if (dollar.cancelled) return false;
  int decimals = 2;
  int justify = JustifyRight;
  if (!dollar.yes) {
    const NumberAnswer places = AskNumber("Number of decimal places", 0, maxDecimals);
    if (!places.ok) return false;
    decimals = places.number;
    // D, a further answer beside the three the question names, makes a date or time format.
    const KeyAnswer side = AskKey("Justification - (L)eft, (C)enter, (R)ight", "LCRD");
    if (side.cancelled) return false;
    if (side.key == 'D') return AskDateFormat(format);
    justify = side.key == 'L' ? JustifyLeft : side.key == 'C' ? JustifyCentre : JustifyRight;
  }
  const YesNoAnswer commas = AskYesNo("Put commas in numbers");
  if (commas.cancelled) return false;
  format = CellFormat::Of(decimals, justify, dollar.yes, commas.yes);
  return true;
}

void FormatCurrentCell(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr) return;
  CellFormat format;
  if (!AskFormat(sheet->maxDecimals, format)) return;
  // A failed store that left the table as it was needs nothing more; one that changed it
  // part-way is shown like a stored one.
  {
    ChangeStep step(*sheet, StepDrawing::CursorRow, sheet->cursor);
    if (!sheet->SetFormat(Block(sheet->cursor), format)) {
      step.Cancel();
      return;
    }
  }
  sheet->SetChanged(true);
  RedrawCursorRow(*sheet);
  sheet->ShowMemory();
}

void FormatBlock(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr || !sheet->blockMarked) return;
  CellFormat format;
  if (!AskFormat(sheet->maxDecimals, format)) return;
  {
    ChangeStep step(*sheet, StepDrawing::Grid, sheet->block.topLeft);
    if (!sheet->SetFormat(sheet->block, format)) step.Cancel();
  }
  ShowBlockFormats(*sheet);
}

void RestoreBlockFormat(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr || !sheet->blockMarked) return;
  {
    ChangeStep step(*sheet, StepDrawing::Grid, sheet->block.topLeft);
    if (!sheet->ClearFormats(sheet->block)) step.Cancel();
  }
  ShowBlockFormats(*sheet);
}

}  // namespace quorex

// The option commands and Quit.
#include "app/option_commands.h"

#include "app/application.h"
#include "console/message_line.h"
#include "console/screen.h"
#include "app/sheet_window.h"

namespace quorex {

void ScreenLines(Application& app) {
  const uint8_t before = ScreenState().rows;
  ToggleScreenLines();
  if (ScreenState().rows == before) {
    // A terminal of 25 rows has no other height: the choice stays as it was, and the user is
    // told why nothing changed.
    ToggleScreenLines();
    ShowError("The terminal has only 25 lines");
    return;
  }
  SetCursorShape(0x2000);  // the switch shows the cursor; it stays hidden outside the editor
  RelayoutScreen(app);
}

void RecalcSheet(Application& app) {
  if (app.currentSheet != nullptr) app.currentSheet->Recalc(true, ShowError);
}

void FormulaDisplay(Application& app) {
  if (app.currentSheet != nullptr) app.currentSheet->ToggleFormulaDisplay();
}

void ToggleAutocalc(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr) return;
  sheet->autoCalc = !sheet->autoCalc;
  sheet->DrawTitle();
  if (sheet->autoCalc) sheet->Recalc(true, ShowError);
}

void Quit(Application& app) { app.quitRequested = true; }

}  // namespace quorex

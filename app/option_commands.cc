// The option commands and Quit.
#include "app/option_commands.h"

#include "app/application.h"
#include "app/sheet_window.h"
#include "console/message_line.h"
#include "console/screen.h"

namespace quorex {

void ScreenLines() {
  ToggleScreenLines();
  SetCursorShape(0x2000);  // the switch shows the cursor; it stays hidden outside the editor
  RelayoutScreen();
}

void RecalcSheet() {
  if (application.currentSheet != nullptr) application.currentSheet->Recalc(true, ShowError);
}

void FormulaDisplay() {
  if (application.currentSheet != nullptr) application.currentSheet->ToggleFormulaDisplay();
}

void ToggleAutocalc() {
  SheetWindow* sheet = application.currentSheet;
  if (sheet == nullptr) return;
  sheet->autoCalc = !sheet->autoCalc;
  sheet->DrawTitle();
  if (sheet->autoCalc) sheet->Recalc(true, ShowError);
}

void Quit() { application.quitRequested = true; }

}  // namespace quorex

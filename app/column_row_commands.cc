#include "app/column_row_commands.h"

#include "app/application.h"
#include "app/sheet_window.h"
#include "console/message_line.h"

namespace quorex {

namespace {

// Runs one operation of the current sheet, if there is one, telling problems on the error
// line.
void OnCurrentSheet(void (SheetWindow::*operation)(ShowErrorAndWait)) {
  if (application.currentSheet != nullptr) (application.currentSheet->*operation)(ShowError);
}

}  // namespace

void InsertColumnCommand() { OnCurrentSheet(&SheetWindow::InsertColumn); }
void DeleteColumnCommand() { OnCurrentSheet(&SheetWindow::DeleteColumn); }
void ChangeWidthCommand() {
  if (application.currentSheet != nullptr) application.currentSheet->ChangeWidth();
}
void InsertRowCommand() { OnCurrentSheet(&SheetWindow::InsertRow); }
void DeleteRowCommand() { OnCurrentSheet(&SheetWindow::DeleteRow); }

}  // namespace quorex

#include "app/column_row_commands.h"

#include "app/application.h"
#include "console/message_line.h"
#include "sheet/spreadsheet.h"

namespace quorex {

namespace {

// Runs one operation of the current sheet, if there is one, telling problems on the error
// line.
void OnCurrentSheet(void (Spreadsheet::*operation)(ShowErrorAndWait)) {
  if (application.currentSheet != nullptr) (application.currentSheet->*operation)(ShowError);
}

}  // namespace

void InsertColumnCommand() { OnCurrentSheet(&Spreadsheet::InsertColumn); }
void DeleteColumnCommand() { OnCurrentSheet(&Spreadsheet::DeleteColumn); }
void ChangeWidthCommand() {
  if (application.currentSheet != nullptr) application.currentSheet->ChangeWidth();
}
void InsertRowCommand() { OnCurrentSheet(&Spreadsheet::InsertRow); }
void DeleteRowCommand() { OnCurrentSheet(&Spreadsheet::DeleteRow); }

}  // namespace quorex

#include "app/column_row_commands.h"

#include "app/application.h"
#include "sheet/spreadsheet.h"

namespace quorex {

namespace {

// Runs one operation of the current sheet, if there is one.
void OnCurrentSheet(void (Spreadsheet::*operation)()) {
  if (application.currentSheet != nullptr) (application.currentSheet->*operation)();
}

}  // namespace

void InsertColumnCommand() { OnCurrentSheet(&Spreadsheet::InsertColumn); }
void DeleteColumnCommand() { OnCurrentSheet(&Spreadsheet::DeleteColumn); }
void ChangeWidthCommand() { OnCurrentSheet(&Spreadsheet::ChangeWidth); }
void InsertRowCommand() { OnCurrentSheet(&Spreadsheet::InsertRow); }
void DeleteRowCommand() { OnCurrentSheet(&Spreadsheet::DeleteRow); }

}  // namespace quorex

#include "app/column_row_commands.h"

#include "app/application.h"
#include "console/message_line.h"
#include "sheet/spreadsheet.h"

namespace quorex {

namespace {

// Runs one operation of the current sheet, if there is one, telling problems on the error
// line.
void OnCurrentSheet(Application& app, void (Spreadsheet::*operation)(ShowErrorAndWait)) {
  if (app.currentSheet != nullptr) (app.currentSheet->*operation)(ShowError);
}

}  // namespace

void InsertColumnCommand(Application& app) { OnCurrentSheet(app, &Spreadsheet::InsertColumn); }
void DeleteColumnCommand(Application& app) { OnCurrentSheet(app, &Spreadsheet::DeleteColumn); }
void ChangeWidthCommand(Application& app) {
  if (app.currentSheet != nullptr) app.currentSheet->ChangeWidth();
}
void InsertRowCommand(Application& app) { OnCurrentSheet(app, &Spreadsheet::InsertRow); }
void DeleteRowCommand(Application& app) { OnCurrentSheet(app, &Spreadsheet::DeleteRow); }

}  // namespace quorex

#include "app/column_row_commands.h"

#include "app/application.h"
#include "console/message_line.h"
#include "app/sheet_window.h"

namespace quorex {

namespace {

// Runs one operation of the current sheet, if there is one, telling problems on the error
// line.
void OnCurrentSheet(Application& app, void (SheetWindow::*operation)(ShowErrorAndWait)) {
  if (app.currentSheet != nullptr) (app.currentSheet->*operation)(ShowError);
}

}  // namespace

void InsertColumnCommand(Application& app) { OnCurrentSheet(app, &SheetWindow::InsertColumn); }
void DeleteColumnCommand(Application& app) { OnCurrentSheet(app, &SheetWindow::DeleteColumn); }
void ChangeWidthCommand(Application& app) {
  if (app.currentSheet != nullptr) app.currentSheet->ChangeWidth();
}
void InsertRowCommand(Application& app) { OnCurrentSheet(app, &SheetWindow::InsertRow); }
void DeleteRowCommand(Application& app) { OnCurrentSheet(app, &SheetWindow::DeleteRow); }

}  // namespace quorex

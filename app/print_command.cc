/*
 * Passes the print command to the current sheet; without one it does nothing.
 */
#include "app/print_command.h"

#include "app/application.h"
#include "app/sheet_window.h"
#include "console/message_line.h"

namespace quorex {

void PrintCurrentSheet(Application& app) {
  if (app.currentSheet != nullptr) app.currentSheet->Print(ShowError);
}

}  // namespace quorex

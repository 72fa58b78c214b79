// Find and Find next.
#include "app/find_command.h"

#include <optional>

#include "app/application.h"
#include "app/cell_commands.h"
#include "cells/cell_pos.h"
#include "console/message_line.h"
#include "console/prompts.h"
#include "sheet/cell_find.h"
#include "app/sheet_window.h"

namespace quorex {

namespace {

// Looks for app.findText from the cursor on and moves the cursor there.
void FindFromCursor(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  const std::optional<CellPos> found = FindNext(*sheet, sheet->cursor, app.findText);
  if (!found.has_value()) {
    ShowError("Not found");
    return;
  }
  JumpCursor(*sheet, *found);
}

}  // namespace

void FindCell(Application& app) {
  if (app.currentSheet == nullptr) return;
  const StringAnswer answer = AskString("Find", 0);
  if (answer.cancelled) return;
  if (!answer.text.empty()) app.findText = answer.text;
  if (app.findText.empty()) return;
  FindFromCursor(app);
}

void FindNextCell(Application& app) {
  if (app.currentSheet == nullptr) return;
  if (app.findText.empty()) {
    FindCell(app);
    return;
  }
  FindFromCursor(app);
}

}  // namespace quorex

// Find and Find next.
#include "app/find_command.h"

#include <new>
#include <optional>

#include "app/application.h"
#include "app/cell_commands.h"
#include "base/memory.h"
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
  // The cells' texts are made as strings to be searched: without memory for one the search
  // ends, reported once, the cursor where it was.
  std::optional<CellPos> found;
  try {
    found = FindNext(*sheet, sheet->cursor, app.findText);
  } catch (const std::bad_alloc&) {
    ReportAllocFailure(1);
    return;
  }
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
  if (!answer.text.empty()) {
    try {
      app.findText = answer.text;
    } catch (const std::bad_alloc&) {
      ReportAllocFailure(1);
      return;
    }
  }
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

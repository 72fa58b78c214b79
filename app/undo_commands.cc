#include "app/undo_commands.h"

#include "app/application.h"
#include "app/cursor_moves.h"
#include "console/message_line.h"
#include "app/sheet_window.h"

namespace quorex {

namespace {

// Undo or redo on the current sheet, when its history has a step for it.
void ExchangeStep(Application& app, bool undo) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr) return;
  const SheetHistory& history = sheet->history();
  if (undo ? !history.CanUndo() : !history.CanRedo()) {
    Beep();
    return;
  }
  CancelBlockMark(*sheet);
  if (undo) {
    sheet->Undo(ShowError);
  } else {
    sheet->Redo(ShowError);
  }
}

}  // namespace

void UndoChange(Application& app) { ExchangeStep(app, true); }

void RedoChange(Application& app) { ExchangeStep(app, false); }

}  // namespace quorex

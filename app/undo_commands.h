// Undo and redo of the current sheet's changes: Ctrl-Z and Ctrl-Y in the main loop (the key
// table in app/app.cc). Each works through the sheet's own history
// (sheet/history.h); with nothing to undo (redo) it beeps and changes nothing.
#pragma once

namespace quorex {

struct Application;

// Ctrl-Z: cancels a marked block, then undoes the current sheet's last step.
void UndoChange(Application& app);
// Ctrl-Y: cancels a marked block, then redoes the step undone last.
void RedoChange(Application& app);

}  // namespace quorex

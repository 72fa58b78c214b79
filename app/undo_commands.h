// Undo and redo of the current sheet's changes: Ctrl-Z and Ctrl-Y in the main loop (the key
// table in app/application.cc). Each works through the sheet's own history
// (sheet/history.h); with nothing to undo (redo) it beeps and changes nothing.
#pragma once

namespace quorex {

// Ctrl-Z: cancels a marked block, then undoes the current sheet's last step.
void UndoChange();
// Ctrl-Y: cancels a marked block, then redoes the step undone last.
void RedoChange();

}  // namespace quorex

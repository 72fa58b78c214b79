// The terminal going away while the program runs: a hang-up, a read or write of the terminal
// that fails, or an ending signal (SIGTERM, SIGINT, SIGQUIT, SIGHUP) sent from outside. The
// backend notes it (from a signal handler too) and from then on every key read gives ESC at
// once, so that each prompt, menu, question, error line and viewer ends as if cancelled; the
// questions whose ESC would destroy something (the save question inside Load, Close or Zap)
// look at TerminalGone and stop instead. The main loop then ends and the program writes its
// rescue files; nothing of that happens inside a signal handler.
#pragma once

namespace quorex {

// Notes that the terminal is gone, for `signal` (SIGHUP when a read or write failed). Only
// the first note counts. Safe inside a signal handler.
void NoteTerminalGone(int signal) noexcept;

// True once the terminal is gone.
bool TerminalGone() noexcept;

// The signal noted (SIGHUP for a failed read or write); 0 while the terminal is there.
int TerminalGoneSignal() noexcept;

// Forgets the note (tests).
void ForgetTerminalGone() noexcept;

}  // namespace quorex

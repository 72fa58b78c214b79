// The terminal going away while the program runs: a hang-up, a read or write of the terminal
// that fails, or an ending signal (SIGTERM, SIGINT, SIGQUIT, SIGHUP) sent from outside. The
// backend notes it (from a signal handler too) and from then on every key read gives ESC at
// once, so that each prompt, menu, question, error line and viewer ends as if cancelled; the
// questions whose ESC would destroy something (the save question inside Load, Close or Zap)
// look at TerminalGone and stop instead. The note is also a stop request (base/stop_request.h):
// long work ends early where it ticks its progress. The main loop then ends and the program
// writes its rescue files; nothing of that happens inside a signal handler.
//
// Ending signals after the first: the rescue must not be cut short, so once it is under way
// (BeginRescue) every further ending signal is noted and ignored until the program ends (only
// SIGKILL stops it then). Before that, a SIGHUP after a hang-up (the kernel's signal that
// follows a read of 0, or the shell passing its own hang-up on) is the same hang-up, and a
// further signal within StopGraceMs of the first is ignored too: the program is on its way to
// the rescue. Only a further signal later than that, with the rescue not begun, ends the
// program at once (it is stuck somewhere that does not look at the stop request).
#pragma once

#include <cstdint>

namespace quorex {

// How long after the first ending signal the program has to begin its rescue before a
// further ending signal ends it at once.
inline constexpr int64_t StopGraceMs = 5000;

// Sets that time (tests: 0 lets a test reach the stuck case without waiting).
void SetStopGraceMs(int64_t ms) noexcept;

// Notes that the terminal is gone, for `signal` (SIGHUP when a read or write failed). Only
// the first note counts. Safe inside a signal handler.
void NoteTerminalGone(int signal) noexcept;

// True once the terminal is gone.
bool TerminalGone() noexcept;

// The signal noted (SIGHUP for a failed read or write); 0 while the terminal is there.
int TerminalGoneSignal() noexcept;

// What an ending signal that arrives now does.
enum class EndingSignalAction : uint8_t {
  NoteGone,  // the first: the terminal is gone, the program heads for its rescue
  Ignore,    // noted and ignored (see the rules above)
  EndNow,    // the program is stuck before its rescue: restore the terminal and end
};

// Takes an ending signal (safe inside a signal handler): notes it and says what it does.
EndingSignalAction TakeEndingSignal(int signal) noexcept;

// The ending signals taken after the first (noted and ignored, or the one that ended it).
int FurtherEndingSignals() noexcept;

// Marks the rescue under way: from now on every ending signal is ignored.
void BeginRescue() noexcept;

// True once BeginRescue was called.
bool RescueUnderWay() noexcept;

// Forgets the note, the further signals and the rescue mark (tests).
void ForgetTerminalGone() noexcept;

}  // namespace quorex

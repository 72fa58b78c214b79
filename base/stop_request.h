// A request from outside that the program stop its work: noted when the terminal goes away
// (console/terminal_gone.h), from a signal handler too. Long work (a recalculation, a load, a
// print, a column or row operation, a block copy or delete) looks at it where it ticks its
// progress and ends early in a state its caller can use as it is, so that the program reaches
// its rescue files within a second instead of after the work. It sits at the bottom so that
// every layer's long loops can look at it.
#pragma once

namespace quorex {

// Notes the request. Safe inside a signal handler; only the first note counts.
void NoteStopRequest() noexcept;

// True once a stop was requested. Cheap: one read of a flag.
bool StopRequested() noexcept;

// Forgets the request (tests).
void ForgetStopRequest() noexcept;

}  // namespace quorex

/*
 * Holds the process-wide note that the terminal is gone and decides what each ending signal does.
 * Signal handlers use this state, so it consists of sig_atomic_t flags and lock-free atomics. The
 * first signal sets the note and raises a stop request; BeginRescue then makes later ones be
 * ignored.
 */
#include "console/terminal_gone.h"

#include <time.h>

#include <atomic>
#include <csignal>

#include "base/stop_request.h"

namespace quorex {
namespace {

volatile std::sig_atomic_t goneSignal = 0;
volatile std::sig_atomic_t furtherSignals = 0;
volatile std::sig_atomic_t rescueUnderWay = 0;
// When the terminal was noted gone, in milliseconds of the monotonic clock.
std::atomic<int64_t> goneAtMs{0};
std::atomic<int64_t> graceMs{StopGraceMs};
static_assert(std::atomic<int64_t>::is_always_lock_free, "read inside a signal handler");

// The monotonic clock in milliseconds (clock_gettime is safe inside a signal handler).
int64_t NowMs() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void NoteTerminalGone(int signal) noexcept {
  if (goneSignal != 0) return;
  // The time is stored before the flag, so that code which sees goneSignal set also finds a valid
  // time to measure from.
  goneAtMs = NowMs();
  goneSignal = signal;
  NoteStopRequest();
}

bool TerminalGone() noexcept { return goneSignal != 0; }

int TerminalGoneSignal() noexcept { return goneSignal; }

EndingSignalAction TakeEndingSignal(int signal) noexcept {
  if (goneSignal == 0) {
    NoteTerminalGone(signal);
    return EndingSignalAction::NoteGone;
  }
  // Counted ahead of the rules below, so ignored signals are included.
  furtherSignals = furtherSignals + 1;
  if (rescueUnderWay != 0) return EndingSignalAction::Ignore;
  if (signal == SIGHUP && goneSignal == SIGHUP) return EndingSignalAction::Ignore;
  // With the default 5000 ms, a signal 4999 ms after the first is ignored and one at 5000 ms ends
  // the program.
  if (NowMs() - goneAtMs.load() < graceMs.load()) return EndingSignalAction::Ignore;
  return EndingSignalAction::EndNow;
}

void SetStopGraceMs(int64_t ms) noexcept { graceMs = ms; }

int FurtherEndingSignals() noexcept { return furtherSignals; }

void BeginRescue() noexcept { rescueUnderWay = 1; }

bool RescueUnderWay() noexcept { return rescueUnderWay != 0; }

void ForgetTerminalGone() noexcept {
  goneSignal = 0;
  furtherSignals = 0;
  rescueUnderWay = 0;
  goneAtMs = 0;
  graceMs = StopGraceMs;
  ForgetStopRequest();
}

}  // namespace quorex

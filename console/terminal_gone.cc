#include "console/terminal_gone.h"

#include <csignal>

namespace quorex {
namespace {

volatile std::sig_atomic_t goneSignal = 0;

}  // namespace

void NoteTerminalGone(int signal) noexcept {
  if (goneSignal == 0) goneSignal = signal;
}

bool TerminalGone() noexcept { return goneSignal != 0; }

int TerminalGoneSignal() noexcept { return goneSignal; }

void ForgetTerminalGone() noexcept { goneSignal = 0; }

}  // namespace quorex

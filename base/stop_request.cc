/*
 * Holds one flag whose volatile sig_atomic_t type lets a signal handler set it while loops poll
 * it.
 */
#include "base/stop_request.h"

#include <csignal>

namespace quorex {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

}  // namespace

void NoteStopRequest() noexcept { stopRequested = 1; }

bool StopRequested() noexcept { return stopRequested != 0; }

void ForgetStopRequest() noexcept { stopRequested = 0; }

}  // namespace quorex

// Writing to an output that may not drain (a printer device, a FIFO, the spooler's pipe):
// the write waits through poll, about every 100 ms, and between two looks asks the writer's
// wait procedure whether to go on, so that a print whose output stalls can still be stopped
// (ESC), show its progress and let the program reach its rescue files. A stop request (the
// terminal gone, base/stop_request.h) always ends the wait, with or without a procedure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quorex {

// Called while a write waits, with the milliseconds since the output last took bytes (or
// since the wait began): true keeps waiting, false gives the write up.
using OutputWait = std::function<bool(int64_t stalledMs)>;

// How often a waiting write looks again and asks its procedure.
inline constexpr int OutputWaitStepMs = 100;

// Writes the n bytes to `fd`, waiting through poll while the output takes none (the
// descriptor is put in non-blocking mode). 0 when all were written, ECANCELED when the wait
// procedure or a stop request gave up, otherwise the system's error number.
int WriteWaiting(int fd, const void* data, std::size_t n, const OutputWait& wait);

}  // namespace quorex

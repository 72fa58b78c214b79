/*
 * Alternates non-blocking writes with short polls until the buffer is written, an error comes up
 * or the wait is given up; stall time runs from the last bytes taken.
 */
#include "base/output_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/stop_request.h"

namespace quorex {
namespace {

int64_t NowMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

}  // namespace

int WriteWaiting(int fd, const void* data, std::size_t n, const OutputWait& wait) {
  const int flags = ::fcntl(fd, F_GETFL);
  // Without this, a write to a full pipe would block inside the call, out of reach of the wait
  // procedure.
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const auto* bytes = static_cast<const char*>(data);
  int64_t progressAt = NowMs();
  while (n > 0) {
    const ssize_t written = ::write(fd, bytes, n);
    if (written > 0) {
      bytes += written;
      n -= static_cast<std::size_t>(written);
      progressAt = NowMs();
      continue;
    }
    if (written < 0 && errno == EINTR) {
      if (StopRequested()) return ECANCELED;
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (written == 0) return ENOSPC;
    // The output takes nothing now: wait a step, then ask whether to go on.
    pollfd ready{fd, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, OutputWaitStepMs);
    if (polled < 0 && errno != EINTR) return errno;
    if (StopRequested()) return ECANCELED;
    // A hang-up or error without room to write ends here; with POLLOUT also set, the next write
    // decides.
    if (polled > 0 && (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 &&
        (ready.revents & POLLOUT) == 0) {
      return EPIPE;
    }
    // Only a timeout or an interrupted poll asks the procedure; with an empty one the loop goes
    // on.
    if (polled <= 0 && wait && !wait(NowMs() - progressAt)) return ECANCELED;
  }
  return 0;
}

}  // namespace quorex

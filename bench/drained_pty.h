// DrainedPty: a pseudo-terminal of rows x columns for the benchmarks that present through the
// curses backend. The benchmark writes to its slave side; a thread of its own reads whatever
// arrives on the master side and throws it away, so a large present never blocks. It owns both
// ends and the thread.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace quorex {

class DrainedPty {
 public:
  // Opens the pair, sizes it and starts the reader; when no pseudo-terminal can be had,
  // slave() is -1.
  explicit DrainedPty(int rows = 25, int columns = 80) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &ws);
    reader_ = std::thread([this] {
      char buffer[65536];
      while (running_) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, 5) > 0 && read(master_, buffer, sizeof buffer) <= 0) break;
      }
    });
  }
  // Stops the reader and closes both ends.
  ~DrainedPty() {
    running_ = false;
    if (reader_.joinable()) reader_.join();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  // The side to hand the terminal backend, or -1.
  int slave() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> running_{true};
  std::thread reader_;
};

}  // namespace quorex

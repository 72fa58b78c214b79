// The curses backend's terminal modes and signal handling: the tty's modes saved at open,
// raw mode while the terminal is in use (no echo, no signals from Ctrl-C, Ctrl-\ or Ctrl-Z,
// no flow control), and for the program's own terminal the signal handlers that put the
// terminal back on SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals, and note a size
// change (SIGWINCH) so that a waiting key read can report it.
#pragma once

#include <termios.h>

#include <string_view>

namespace quorex {

// The modes of one tty descriptor, saved when constructed.
class TtyModes {
 public:
  explicit TtyModes(int fd);

  // False when fd is not a tty: the other calls then do nothing.
  bool saved() const { return saved_; }
  // Switches the tty to raw mode, one byte at a time.
  void EnterRaw() const;
  // Puts the saved modes back.
  void RestoreSaved() const;

  int fd() const { return fd_; }
  const termios& savedModes() const { return modes_; }

 private:
  int fd_;
  bool saved_ = false;
  termios modes_{};
};

// True while the program terminal's signal handlers are installed (one terminal at a time).
bool ProgramSignalsInstalled();

// Installs the handlers for the program's terminal: an ending or crash signal writes
// `restoreText` (at most 512 bytes are kept) to outFd, puts `modes` back and then takes its
// default course; SIGWINCH is noted for TakeSizeChange. Call before entering raw mode, so
// that a signal can always undo it.
void InstallProgramSignals(const TtyModes& modes, int outFd, std::string_view restoreText);

// Puts the default handlers back and forgets what InstallProgramSignals kept.
void UninstallProgramSignals();

// True once for each size change noticed since the last call.
bool TakeSizeChange();

// A descriptor that becomes readable when the size changes, for poll; -1 when there is none.
int SizeChangeFd();

}  // namespace quorex

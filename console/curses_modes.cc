#include "console/curses_modes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include "console/terminal_gone.h"

namespace quorex {

namespace {

// What a signal handler needs to put the terminal back, prepared while the program's terminal
// is open. Signal handlers cannot reach the backend object safely, so this one record is kept
// at file scope; only async-signal-safe calls use it.
struct SignalState {
  int inFd = -1;
  int outFd = -1;
  bool haveTermios = false;
  termios savedTermios{};
  char restore[512] = {};
  std::size_t restoreLength = 0;
  int wakePipe[2] = {-1, -1};
  volatile sig_atomic_t resized = 0;
  bool installed = false;
};
SignalState signalState;

// The signals that end the program: the first is noted as the terminal gone and the main loop
// ends the program (writing its rescue files first); later ones follow TakeEndingSignal's
// rules (console/terminal_gone.h): ignored while the rescue is under way, and only a program
// stuck before its rescue is ended at once with the terminal restored.
constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// The crash signals: the terminal is restored, then the signal takes its default course.
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

void RestoreOnSignal(int signal) {
  SignalState& state = signalState;
  if (state.outFd >= 0 && state.restoreLength > 0) {
    ssize_t ignored = write(state.outFd, state.restore, state.restoreLength);
    (void)ignored;
  }
  if (state.haveTermios) tcsetattr(state.inFd, TCSANOW, &state.savedTermios);
  // Installed with SA_RESETHAND and SA_NODEFER: the default action now ends the program.
  raise(signal);
}

void NoteEnding(int signal) {
  const int savedErrno = errno;
  switch (TakeEndingSignal(signal)) {
    case EndingSignalAction::EndNow:
      std::signal(signal, SIG_DFL);
      RestoreOnSignal(signal);
      return;
    case EndingSignalAction::Ignore:
      errno = savedErrno;
      return;
    case EndingSignalAction::NoteGone:
      break;
  }
  // Wakes a key read that waits.
  if (signalState.wakePipe[1] >= 0) {
    const char byte = 0;
    ssize_t ignored = write(signalState.wakePipe[1], &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

void NoteResize(int) {
  signalState.resized = 1;
  if (signalState.wakePipe[1] >= 0) {
    const char byte = 0;
    ssize_t ignored = write(signalState.wakePipe[1], &byte, 1);
    (void)ignored;
  }
}

}  // namespace

TtyModes::TtyModes(int fd) : fd_(fd) { saved_ = tcgetattr(fd, &modes_) == 0; }

void TtyModes::EnterRaw() const {
  if (!saved_) return;
  termios raw = modes_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &raw);
}

void TtyModes::RestoreSaved() const {
  if (saved_) tcsetattr(fd_, TCSANOW, &modes_);
}

bool ProgramSignalsInstalled() { return signalState.installed; }

void InstallProgramSignals(const TtyModes& modes, int outFd, std::string_view restoreText) {
  SignalState& state = signalState;
  state.inFd = modes.fd();
  state.outFd = outFd;
  state.savedTermios = modes.savedModes();
  state.haveTermios = modes.saved();
  state.restoreLength = std::min(restoreText.size(), sizeof state.restore);
  std::memcpy(state.restore, restoreText.data(), state.restoreLength);
  if (pipe(state.wakePipe) == 0) {
    for (int fd : state.wakePipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  state.resized = 0;

  struct sigaction crash {};
  sigemptyset(&crash.sa_mask);
  crash.sa_handler = RestoreOnSignal;
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signal : crashSignals) sigaction(signal, &crash, nullptr);
  struct sigaction ending {};
  sigemptyset(&ending.sa_mask);
  ending.sa_handler = NoteEnding;
  ending.sa_flags = SA_RESTART | SA_NODEFER;
  for (int signal : endingSignals) sigaction(signal, &ending, nullptr);
  struct sigaction resize {};
  sigemptyset(&resize.sa_mask);
  resize.sa_handler = NoteResize;
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, nullptr);
  state.installed = true;
}

void UninstallProgramSignals() {
  if (!signalState.installed) return;
  for (int signal : endingSignals) std::signal(signal, SIG_DFL);
  for (int signal : crashSignals) std::signal(signal, SIG_DFL);
  std::signal(SIGWINCH, SIG_DFL);
  signalState.installed = false;
  signalState.outFd = -1;
  signalState.restoreLength = 0;
  signalState.haveTermios = false;
  for (int& fd : signalState.wakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

bool TakeSizeChange() {
  if (!signalState.resized) return false;
  signalState.resized = 0;
  char drain[64];
  while (signalState.wakePipe[0] >= 0 && read(signalState.wakePipe[0], drain, sizeof drain) > 0) {
  }
  return true;
}

int SizeChangeFd() { return signalState.wakePipe[0]; }

}  // namespace quorex

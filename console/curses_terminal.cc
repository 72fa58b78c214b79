// The curses backend's terminal: opens the terminal (its description, its modes, its signal
// handling), hands presents to the painter and sends what it built, and reads keys. Input
// bypasses any curses reading: raw bytes are read from the descriptor and decoded by
// KeyDecoder. While the terminal is open and not restored, the tty is in raw mode.
#include "console/curses_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/curses_modes.h"
#include "console/curses_painter.h"
#include "console/curses_terminfo.h"
#include "console/key_decoder.h"
#include "console/program_end.h"

namespace quorex {

namespace {

// How long a lone ESC waits for the rest of a sequence.
constexpr int EscWaitMs = 25;

// What WaitForInput saw.
enum class InputWait { Input, Timeout, SizeChange };

}  // namespace

struct CursesTerminal::Impl {
  Impl(int inFd, int outFd, bool program, bool utf8, const Terminfo& terminfo, ColourMode mode)
      : inFd(inFd),
        outFd(outFd),
        program(program),
        mode(mode),
        rowsHint(terminfo.number(TerminfoNumber::Lines)),
        columnsHint(terminfo.number(TerminfoNumber::Columns)),
        enterText(terminfo[Capability::EnterScreen]),
        bellText(terminfo[Capability::Bell].empty() ? std::string(1, '\a')
                                                    : terminfo[Capability::Bell]),
        modes(inFd),
        decoder(utf8),
        painter(terminfo, mode, utf8) {
    for (const TerminfoKey& key : terminfo.keys()) decoder.AddSequence(key.sequence, key.key);
  }

  int inFd;
  int outFd;
  bool program;
  bool restored = false;
  ColourMode mode;
  int rowsHint, columnsHint;  // the description's size, when the terminal cannot be asked
  std::string enterText, bellText;
  TtyModes modes;
  KeyDecoder decoder;
  std::string pending;  // bytes read but not yet decoded
  // While `pending` holds the start of a sequence (a lone ESC): its length when KeyWaiting
  // first saw it, and the time then; 0 when there is none.
  std::size_t incompleteLength = 0;
  int64_t incompleteSince = 0;
  TerminalSize size;
  CursesPainter painter;
  std::size_t written = 0;

  void Flush();
  void ReadMore();
  // Waits for input up to timeoutMs (-1: for ever).
  InputWait WaitForInput(int timeoutMs);
  void FollowSize();
};

void CursesTerminal::Impl::Flush() {
  std::string& out = painter.output();
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = write(outFd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  written += done;
  out.clear();
}

void CursesTerminal::Impl::FollowSize() {
  winsize ws{};
  if (ioctl(outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    size = TerminalSize{ws.ws_row, ws.ws_col};
  } else if (rowsHint > 0 && columnsHint > 0) {
    size = TerminalSize{rowsHint, columnsHint};
  } else {
    size = TerminalSize{25, 80};
  }
  painter.RedrawAll();
}

InputWait CursesTerminal::Impl::WaitForInput(int timeoutMs) {
  for (;;) {
    if (program && TakeSizeChange()) return InputWait::SizeChange;
    pollfd fds[2] = {{inFd, POLLIN, 0}, {program ? SizeChangeFd() : -1, POLLIN, 0}};
    const int n = poll(fds, 2, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return InputWait::Timeout;
    if (n < 0 || fds[0].revents != 0) return InputWait::Input;  // a read reports any trouble
  }
}

void CursesTerminal::Impl::ReadMore() {
  char buffer[256];
  for (;;) {
    const ssize_t n = read(inFd, buffer, sizeof buffer);
    if (n > 0) {
      pending.append(buffer, static_cast<std::size_t>(n));
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // End of input or a hung-up terminal: no key can ever come.
    Fatal("The terminal has gone away");
  }
}

std::unique_ptr<CursesTerminal> CursesTerminal::Open(int inFd, int outFd, const char* termName,
                                                     bool programTerminal) {
  if (inFd < 0 || outFd < 0) return nullptr;
  if (programTerminal && (!isatty(inFd) || !isatty(outFd) || ProgramSignalsInstalled())) {
    return nullptr;
  }
  const char* type = termName != nullptr ? termName : std::getenv("TERM");
  if (type == nullptr || *type == '\0') return nullptr;
  // Only the character type follows the environment: numbers keep the C conventions.
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const std::optional<Terminfo> terminfo = Terminfo::Load(type, outFd);
  if (!terminfo || (*terminfo)[Capability::MoveTo].empty()) return nullptr;

  const char* noColour = std::getenv("NO_COLOR");
  ColourMode mode = ColourMode::Colour;
  if (terminfo->colourCount() < 8) {
    mode = ColourMode::Monochrome;
  } else if (noColour != nullptr && *noColour != '\0') {
    mode = ColourMode::BlackAndWhite;
  }
  auto impl = std::make_unique<Impl>(inFd, outFd, programTerminal, utf8, *terminfo, mode);
  Impl& t = *impl;
  t.FollowSize();
  if (programTerminal) InstallProgramSignals(t.modes, outFd, t.painter.RestoreText(true));
  // Raw mode only once the signal handlers can undo it.
  t.modes.EnterRaw();

  t.painter.output() += t.enterText;
  t.Flush();
  return std::unique_ptr<CursesTerminal>(new CursesTerminal(std::move(impl)));
}

CursesTerminal::CursesTerminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

CursesTerminal::~CursesTerminal() { Restore(); }

TerminalSize CursesTerminal::Size() const { return impl_->size; }

ColourMode CursesTerminal::colourMode() const { return impl_->mode; }

std::size_t CursesTerminal::bytesWritten() const { return impl_->written; }

void CursesTerminal::Present(const VirtualScreen& screen) {
  Impl& t = *impl_;
  if (t.restored) return;
  t.painter.Paint(screen, t.size);
  t.Flush();
}

std::optional<KeyCode> CursesTerminal::ReadKey() {
  Impl& t = *impl_;
  if (t.restored) Fatal("The terminal has gone away");
  for (;;) {
    if (!t.pending.empty()) {
      DecodedKey decoded = t.decoder.Decode(t.pending, false);
      if (decoded.status == DecodedKey::Status::Incomplete) {
        const InputWait wait = t.WaitForInput(EscWaitMs);
        if (wait == InputWait::SizeChange) {
          t.FollowSize();
          return std::nullopt;
        }
        if (wait == InputWait::Input) {
          t.ReadMore();
          continue;
        }
        decoded = t.decoder.Decode(t.pending, true);
      }
      t.pending.erase(0, std::max<std::size_t>(decoded.length, 1));
      t.incompleteLength = 0;
      if (decoded.status == DecodedKey::Status::Key) return decoded.key;
      continue;
    }
    if (t.WaitForInput(-1) == InputWait::SizeChange) {
      t.FollowSize();
      return std::nullopt;
    }
    t.ReadMore();
  }
}

bool CursesTerminal::KeyWaiting() {
  Impl& t = *impl_;
  if (t.restored) return false;
  pollfd fd{t.inFd, POLLIN, 0};
  while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0) {
    const std::size_t before = t.pending.size();
    t.ReadMore();
    if (t.pending.size() == before) break;
  }
  while (!t.pending.empty()) {
    const DecodedKey decoded = t.decoder.Decode(t.pending, false);
    if (decoded.status == DecodedKey::Status::Key) return true;
    if (decoded.status == DecodedKey::Status::Incomplete) {
      // A lone ESC, or a sequence whose rest never came, is a key once no byte has followed
      // it for the ESC wait, as ReadKey decides: so a long command sees ESC typed meanwhile.
      const int64_t now = Milliseconds();
      if (t.incompleteLength != t.pending.size()) {
        t.incompleteLength = t.pending.size();
        t.incompleteSince = now;
        return false;
      }
      return now - t.incompleteSince >= EscWaitMs &&
             t.decoder.Decode(t.pending, true).status == DecodedKey::Status::Key;
    }
    t.pending.erase(0, decoded.length);
  }
  return false;
}

void CursesTerminal::Bell() {
  Impl& t = *impl_;
  if (t.restored) return;
  t.painter.output() += t.bellText;
  t.Flush();
}

void CursesTerminal::Restore() {
  Impl& t = *impl_;
  if (t.restored) return;
  t.restored = true;
  t.painter.output() += t.painter.RestoreText(t.program);
  t.Flush();
  t.modes.RestoreSaved();
  if (t.program) UninstallProgramSignals();
}

std::unique_ptr<Terminal> OpenCursesTerminal() {
  return CursesTerminal::Open(STDIN_FILENO, STDOUT_FILENO, nullptr, true);
}

}  // namespace quorex

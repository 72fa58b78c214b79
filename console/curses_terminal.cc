// The curses backend's terminal: opens the terminal (its description, its modes, its signal
// handling), hands presents to the painter and sends what it built, and reads keys. Input
// bypasses any curses reading: raw bytes are read from the descriptor and decoded by
// KeyDecoder, through KeyInput, which knows when the bytes may have arrived (a lone ESC is
// decided by that). While the terminal is open and not restored, the tty is in raw mode.
#include "console/curses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "console/curses_modes.h"
#include "console/curses_painter.h"
#include "console/curses_terminfo.h"
#include "console/key_decoder.h"
#include "console/key_input.h"
#include "console/program_end.h"
#include "console/terminal_gone.h"

namespace quorex {

namespace {

// What WaitForInput saw.
enum class InputWait { Input, Timeout, SizeChange };

// The private modes the program asks for and gives back: bracketed paste, and mouse reports of
// presses, drags with a button held and the wheel, in the SGR form.
constexpr char PasteOn[] = "\033[?2004h";
constexpr char PasteOff[] = "\033[?2004l";
constexpr char MouseOn[] = "\033[?1000h\033[?1002h\033[?1006h";
constexpr char MouseOff[] = "\033[?1006l\033[?1002l\033[?1000l";

// False when the environment turns the mouse off (QUOREX_MOUSE is "off", "no" or "0"), so
// that the terminal's own selection works without Shift.
bool MouseWanted() {
  const char* setting = std::getenv("QUOREX_MOUSE");
  if (setting == nullptr) return true;
  const std::string value(setting);
  return value != "off" && value != "no" && value != "0";
}

// Base64 of the bytes, as the clipboard sequence carries them.
std::string Base64(std::string_view bytes) {
  constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      out += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return out;
}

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
    painter.SetFlush([this] { Flush(); });
  }

  int inFd;
  int outFd;
  bool program;
  bool restored = false;
  ColourMode mode;
  int rowsHint, columnsHint;  // the description's size, when the terminal cannot be asked
  std::string enterText, bellText, restoreText;
  TtyModes modes;
  KeyDecoder decoder;
  KeyInput input{decoder, Now()};  // bytes read but not yet decoded
  TerminalSize size;
  CursesPainter painter;
  bool mouse = false;  // mouse reports were asked for
  MouseEvent lastMouse;
  std::string paste;
  // What gives the terminal back: the modes off, then the painter's restore.
  std::string RestoreText(bool alwaysResetShape) const {
    return std::string(program ? PasteOff : "") + (mouse ? MouseOff : "") +
           painter.RestoreText(alwaysResetShape);
  }
  std::size_t written = 0;

  void Flush();
  // Reads what the input holds into `input`, as much as it has room for (at least one byte
  // when the descriptor is readable and there is room). True when bytes were read.
  bool ReadMore();
  // Waits for input up to timeoutMs (-1: for ever). Input that comes while it watches is
  // noted as having arrived just then; input already there when it starts may be older.
  InputWait WaitForInput(int timeoutMs);
  void FollowSize();
  static int64_t Now();
};

int64_t CursesTerminal::Impl::Now() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

void CursesTerminal::Impl::Flush() {
  std::string& out = painter.output();
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = write(outFd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The terminal cannot be written to: it is gone.
      if (n < 0 && errno != EAGAIN) NoteTerminalGone(SIGHUP);
      break;
    }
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
  const int64_t deadline = timeoutMs < 0 ? -1 : Now() + timeoutMs;
  bool watching = false;  // the input was seen empty since this wait began
  for (;;) {
    if (TerminalGone()) return InputWait::Timeout;
    if (program && TakeSizeChange()) return InputWait::SizeChange;
    pollfd fds[2] = {{inFd, POLLIN, 0}, {program ? SizeChangeFd() : -1, POLLIN, 0}};
    // A first look that does not wait tells input already there from input that comes.
    int wait = 0;
    if (watching)
      wait = deadline < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline - Now()));
    const int n = poll(fds, 2, wait);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[0].revents != 0) {
      if (watching) input.SawEmpty(Now());  // it has only just come
      return InputWait::Input;              // a read reports any trouble
    }
    if (n == 0) {
      input.SawEmpty(Now());
      if (watching && deadline >= 0 && Now() >= deadline) return InputWait::Timeout;
      watching = true;
    }
  }
}

bool CursesTerminal::Impl::ReadMore() {
  char buffer[256];
  // No more than the input can keep: the rest waits in the terminal.
  const std::size_t wanted = std::min(sizeof buffer, input.room());
  if (wanted == 0) return false;
  for (;;) {
    const ssize_t n = read(inFd, buffer, wanted);
    if (n > 0) {
      const auto got = static_cast<std::size_t>(n);
      input.Add(std::string_view(buffer, got), Now(), got < wanted);
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    // End of input or a hung-up terminal: no key can ever come.
    NoteTerminalGone(SIGHUP);
    return false;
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
  if (programTerminal) {
    // The modes the restore gives back are those asked for below.
    t.mouse = MouseWanted();
    InstallProgramSignals(t.modes, outFd, t.RestoreText(true));
  }
  // Raw mode only once the signal handlers can undo it.
  t.modes.EnterRaw();

  t.painter.Append(t.enterText);
  if (programTerminal) {
    t.painter.Append(PasteOn);
    t.input.AcceptPastes();
    if (t.mouse) t.painter.Append(MouseOn);
  }
  // Made now, while memory is there: the way out must ask for none.
  t.restoreText = t.RestoreText(t.program);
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
    if (TerminalGone()) return std::nullopt;
    const KeyInput::Next next = t.input.Take();
    if (next.kind == KeyInput::Next::Kind::Key) {
      if (next.key == Key::Mouse) t.lastMouse = next.mouse;
      if (next.key == Key::Paste) t.paste = t.input.TakePaste();
      return next.key;
    }
    const int timeout = next.kind == KeyInput::Next::Kind::Wait
                            ? static_cast<int>(std::max<int64_t>(0, next.deadline - Impl::Now()))
                            : -1;
    const InputWait wait = t.WaitForInput(timeout);
    if (wait == InputWait::SizeChange) {
      t.FollowSize();
      return std::nullopt;
    }
    // After a time-out the input was seen empty past the wait: the next Take decides.
    if (wait == InputWait::Input) t.ReadMore();
  }
}

bool CursesTerminal::KeyWaiting() {
  Impl& t = *impl_;
  if (t.restored) return false;
  for (;;) {
    pollfd fd{t.inFd, POLLIN, 0};
    const int n = poll(&fd, 1, 0);
    // Input the keys cannot take yet stays in the terminal.
    if (n > 0 && (fd.revents & POLLIN) != 0) {
      if (t.ReadMore()) continue;
      break;
    }
    if (n == 0) t.input.SawEmpty(Impl::Now());
    break;
  }
  return t.input.KeyReady();
}

void CursesTerminal::Bell() {
  Impl& t = *impl_;
  if (t.restored) return;
  t.painter.Append(t.bellText);
  t.Flush();
}

void CursesTerminal::Restore() {
  Impl& t = *impl_;
  if (t.restored) return;
  t.restored = true;
  // The text made at the start, unless the cursor's shape was changed since (a test terminal).
  t.painter.Append(t.program ? std::string_view(t.restoreText) : t.RestoreText(false));
  t.Flush();
  t.modes.RestoreSaved();
  if (t.program) UninstallProgramSignals();
}

MouseEvent CursesTerminal::LastMouse() const { return impl_->lastMouse; }

std::string CursesTerminal::TakePaste() { return std::move(impl_->paste); }

void CursesTerminal::SetClipboard(std::string_view text) {
  Impl& t = *impl_;
  if (t.restored) return;
  // OSC 52: the clipboard selection, the text in base64, ended by BEL.
  t.painter.output() += "\033]52;c;" + Base64(text) + "\a";
  t.Flush();
}

std::unique_ptr<Terminal> OpenCursesTerminal() {
  // Standard input that is no terminal (data piped in, already read) gives way to the
  // controlling terminal, from which the keys then come.
  if (isatty(STDIN_FILENO) == 0) {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return nullptr;
    const bool moved = dup2(tty, STDIN_FILENO) == STDIN_FILENO;
    close(tty);
    if (!moved) return nullptr;
  }
  return CursesTerminal::Open(STDIN_FILENO, STDOUT_FILENO, nullptr, true);
}

}  // namespace quorex

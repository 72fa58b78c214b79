// The curses backend. The terminal's description is read once, at Open, into plain strings;
// presenting then compares the screen with the one last presented (shown) and sends, for each
// changed cell, the cursor motion, the attribute change and the character, so the bytes sent
// are in proportion to the change. Input bypasses any curses reading: raw bytes are read from
// the descriptor and decoded by KeyDecoder.
//
// Invariants: while the terminal is open and not restored, the tty is in raw mode (no echo,
// no signals from Ctrl-C, Ctrl-\ or Ctrl-Z, no flow control); `shown` holds what the
// terminal displays for the visible part of the screen unless fullRedraw is set; `pen` is the
// terminal's current attribute state when valid, and (cursorX, cursorY) its cursor position
// when known (0 when not).
#include "console/curses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/program_end.h"
#include "console/scroll_detect.h"
// The description's names that are also ordinary words here.
#undef columns
#undef lines

namespace quorex {

namespace {

// How long a lone ESC waits for the rest of a sequence.
constexpr int EscWaitMs = 25;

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

// The signals that end the program and the crash signals: the terminal is restored, then the
// signal takes its default course.
constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL, SIGABRT, SIGTRAP};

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

void NoteResize(int) {
  signalState.resized = 1;
  if (signalState.wakePipe[1] >= 0) {
    const char byte = 0;
    ssize_t ignored = write(signalState.wakePipe[1], &byte, 1);
    (void)ignored;
  }
}

void InstallSignals() {
  struct sigaction ending {};
  sigemptyset(&ending.sa_mask);
  ending.sa_handler = RestoreOnSignal;
  ending.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signal : endingSignals) sigaction(signal, &ending, nullptr);
  struct sigaction resize {};
  sigemptyset(&resize.sa_mask);
  resize.sa_handler = NoteResize;
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, nullptr);
  signalState.installed = true;
}

void UninstallSignals() {
  if (!signalState.installed) return;
  for (int signal : endingSignals) std::signal(signal, SIG_DFL);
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

// A string capability of the current description without its padding marks ("$<5>"), or
// empty when the terminal lacks it.
std::string Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  std::string text = value;
  for (std::size_t at; (at = text.find("$<")) != std::string::npos;) {
    const std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end - at + 1);
  }
  return text;
}

// A capability with numeric parameters filled in; empty when the capability is.
std::string WithParameters(const std::string& capability, int a, int b = 0) {
  if (capability.empty()) return {};
  const char* text = tiparm(capability.c_str(), a, b);
  return text != nullptr ? std::string(text) : std::string();
}

// PC colour order (1 blue, 2 green, 4 red, 8 bright) to the terminal's (1 red, 4 blue).
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8); }

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Key sequences of the description, for the decoder.
struct TerminfoKey {
  const char* capability;
  KeyCode key;
};
constexpr TerminfoKey terminfoKeys[] = {
    {"kcuu1", Key::Up},   {"kcud1", Key::Down}, {"kcub1", Key::Left},    {"kcuf1", Key::Right},
    {"khome", Key::Home}, {"kend", Key::End},   {"kpp", Key::PgUp},      {"knp", Key::PgDn},
    {"kich1", Key::Ins},  {"kdch1", Key::Del},  {"kcbt", Key::ShiftTab}, {"kent", Key::Enter},
    {"kf1", Key::F1},     {"kf2", Key::F2},     {"kf3", Key::F3},        {"kf4", Key::F4},
    {"kf5", Key::F5},     {"kf6", Key::F6},     {"kf7", Key::F7},        {"kf8", Key::F8},
    {"kf9", Key::F9},     {"kf10", Key::F10},   {"kf11", Key::F11},      {"kf12", Key::F12},
};

// The line shown instead of the bottom row when the terminal is smaller than the screen.
constexpr std::string_view SmallNotice = "Tessarine Calc needs a terminal of at least 80 x 25";

// The control sequences the backend uses, taken from the description at Open.
struct Sequences {
  std::string moveTo, moveRight;                 // cup, cuf (with parameters)
  std::string plain, bold, blink, reverse;       // sgr0, bold, blink, rev
  std::string foreground[16], background[8];     // setaf, setab in the terminal's order
  std::string hide, show, showStrongly;          // civis, cnorm, cvvis
  std::string block, underline, shapeReset;      // DECSCUSR forms from Ss and Se
  std::string enter, leave, clearAll, bellText;  // smcup, rmcup, clear, bel
  std::string scrollRegion;                      // csr (with parameters)
  std::string scrollUp, scrollUpBy;              // ind, indn (with a parameter)
  std::string scrollDown, scrollDownBy;          // ri, rin (with a parameter)
  bool autoMargin = false, lateWrap = false;     // am, xenl
  int colourCount = 0;
  int rowsHint = 0, columnsHint = 0;
};

// Loads the description of `type` for output on fd. False when it is unknown.
bool LoadSequences(const char* type, int fd, Sequences* s, KeyDecoder* decoder) {
  int error = 0;
  if (setupterm(type, fd, &error) != OK) return false;
  TERMINAL* description = cur_term;
  s->moveTo = Capability("cup");
  s->moveRight = Capability("cuf");
  s->plain = Capability("sgr0");
  s->bold = Capability("bold");
  s->blink = Capability("blink");
  s->reverse = Capability("rev");
  s->hide = Capability("civis");
  s->show = Capability("cnorm");
  s->showStrongly = Capability("cvvis");
  s->enter = Capability("smcup");
  s->leave = Capability("rmcup");
  s->clearAll = Capability("clear");
  s->bellText = Capability("bel");
  s->scrollRegion = Capability("csr");
  s->scrollUp = Capability("ind");
  s->scrollUpBy = Capability("indn");
  s->scrollDown = Capability("ri");
  s->scrollDownBy = Capability("rin");
  if (s->bellText.empty()) s->bellText.assign(1, '\a');
  s->autoMargin = tigetflag("am") > 0;
  s->lateWrap = tigetflag("xenl") > 0;
  s->colourCount = std::max(tigetnum("colors"), 0);
  s->rowsHint = std::max(tigetnum("lines"), 0);
  s->columnsHint = std::max(tigetnum("cols"), 0);
  const std::string setaf = Capability("setaf");
  const std::string setab = Capability("setab");
  if (setaf.empty() || setab.empty()) s->colourCount = 0;
  for (int c = 0; c < 16 && s->colourCount >= 8; ++c) {
    if (c < s->colourCount) s->foreground[c] = WithParameters(setaf, c);
    if (c < 8) s->background[c] = WithParameters(setab, c);
  }
  const std::string shape = Capability("Ss");
  if (!shape.empty()) {
    s->block = WithParameters(shape, 2);
    s->underline = WithParameters(shape, 4);
    s->shapeReset = Capability("Se");
    if (s->shapeReset.empty()) s->shapeReset = WithParameters(shape, 0);
  }
  for (const TerminfoKey& entry : terminfoKeys) {
    decoder->AddSequence(Capability(entry.capability), entry.key);
  }
  del_curterm(description);
  return !s->moveTo.empty();
}

enum class CursorStyle { Unknown, Hidden, Underline, Block };

// The terminal's attribute state: colours in the terminal's order (-1 for its default).
struct Pen {
  bool valid = false;
  int foreground = -1, background = -1;
  bool bold = false, blink = false, reverse = false;
  friend bool operator==(const Pen&, const Pen&) = default;
};

}  // namespace

struct CursesTerminal::Impl {
  int inFd = -1;
  int outFd = -1;
  bool program = false;
  bool utf8 = false;
  bool restored = false;
  ColourMode mode = ColourMode::Colour;
  Sequences sequences;
  termios savedTermios{};
  bool haveTermios = false;
  KeyDecoder decoder;
  std::string pending;  // bytes read but not yet decoded
  TerminalSize size;
  VirtualScreen shown{1, 1};
  bool fullRedraw = true;
  bool wasSmall = false;
  Pen pen;
  int cursorX = 0, cursorY = 0;
  CursorStyle cursor = CursorStyle::Unknown;
  bool shapeChanged = false;
  std::string out;  // the bytes of the present being built
  std::size_t written = 0;

  Pen PenOf(uint8_t attribute) const;
  void SetPen(const Pen& want);
  void MoveTo(int x, int y);
  void PutCell(int x, int y, ScreenCell cell);
  void ShowCursor(const VirtualScreen& screen, int shownRows, int shownColumns);
  bool CanScroll(int lines) const;
  void ScrollShown(const VirtualScreen& screen, int rows, std::vector<char>& repaint);
  void Flush();
  void ReadMore();
  // Waits for input up to timeoutMs (-1: for ever). Gives 1 for input, 0 for a timeout and
  // -1 for a size change.
  int WaitForInput(int timeoutMs);
  void FollowSize();
  std::string RestoreText() const;
};

Pen CursesTerminal::Impl::PenOf(uint8_t attribute) const {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  Pen want;
  want.valid = true;
  want.blink = (attribute & 0x80) != 0;
  if (mode != ColourMode::Colour) {
    want.bold = (fg & 8) != 0;
    want.reverse = bg != 0;
    return want;
  }
  if (sequences.colourCount >= 16) {
    want.foreground = AnsiColour(fg);
  } else {
    want.foreground = AnsiColour(fg & 7);
    want.bold = (fg & 8) != 0;  // bright foregrounds as bold on 8-colour terminals
  }
  want.background = AnsiColour(bg);
  return want;
}

void CursesTerminal::Impl::SetPen(const Pen& want) {
  if (pen == want) return;
  const Sequences& s = sequences;
  if (!pen.valid || (pen.bold && !want.bold) || (pen.blink && !want.blink) ||
      (pen.reverse && !want.reverse)) {
    out += s.plain;
    pen = Pen{};
    pen.valid = true;
  }
  if (want.bold && !pen.bold) out += s.bold;
  if (want.blink && !pen.blink) out += s.blink;
  if (want.reverse && !pen.reverse) out += s.reverse;
  if (want.foreground >= 0 && want.foreground != pen.foreground) {
    out += s.foreground[want.foreground];
  }
  if (want.background >= 0 && want.background != pen.background) {
    out += s.background[want.background];
  }
  pen = want;
}

void CursesTerminal::Impl::MoveTo(int x, int y) {
  if (cursorX == x && cursorY == y) return;
  if (cursorY == y && cursorX > 0 && x > cursorX && !sequences.moveRight.empty()) {
    out += WithParameters(sequences.moveRight, x - cursorX);
  } else {
    out += WithParameters(sequences.moveTo, y - 1, x - 1);
  }
  cursorX = x;
  cursorY = y;
}

void CursesTerminal::Impl::PutCell(int x, int y, ScreenCell cell) {
  // A terminal that wraps at once would scroll when its last cell is written: leave it.
  if (sequences.autoMargin && !sequences.lateWrap && x == size.columns && y == size.rows) return;
  MoveTo(x, y);
  SetPen(PenOf(cell.attribute));
  if (utf8) {
    AppendUtf8(out, Cp437Glyph(cell.character));
  } else {
    out += Cp437Ascii(cell.character);
  }
  // After the last column the cursor may wait to wrap: its place is not known.
  cursorX = x < size.columns ? x + 1 : 0;
  if (cursorX == 0) cursorY = 0;
}

void CursesTerminal::Impl::ShowCursor(const VirtualScreen& screen, int shownRows,
                                      int shownColumns) {
  const uint16_t shape = screen.cursorShape();
  const int x = std::min(screen.cursorX(), shownColumns);
  const int y = screen.cursorY();
  CursorStyle style;
  if ((shape & HiddenCursor) != 0 || x < 1 || y < 1 || y > shownRows) {
    style = CursorStyle::Hidden;
  } else {
    const int height = (shape & 0x1F) - ((shape >> 8) & 0x1F) + 1;
    style = height >= 3 ? CursorStyle::Block : CursorStyle::Underline;
    MoveTo(x, y);
  }
  if (style == cursor) return;
  const Sequences& s = sequences;
  if (style == CursorStyle::Hidden) {
    out += s.hide;
  } else if (!s.block.empty()) {
    if (cursor == CursorStyle::Hidden || cursor == CursorStyle::Unknown) out += s.show;
    out += style == CursorStyle::Block ? s.block : s.underline;
    shapeChanged = true;
  } else if (style == CursorStyle::Block && !s.showStrongly.empty()) {
    // Without DECSCUSR the "very visible" cursor is the nearest to a block.
    out += s.showStrongly;
  } else {
    out += s.show;
  }
  cursor = style;
}

// How far a present looks for moved rows.
constexpr int MaxScrollShift = 3;

bool CursesTerminal::Impl::CanScroll(int lines) const {
  const Sequences& s = sequences;
  if (s.scrollRegion.empty()) return false;
  return lines > 0 ? !s.scrollUp.empty() || !s.scrollUpBy.empty()
                   : !s.scrollDown.empty() || !s.scrollDownBy.empty();
}

// Before the diff of a present that is not a full redraw, on a screen as wide as the terminal:
// finds a band of rows whose contents moved a few rows up or down since the last present,
// scrolls that band on the terminal within a scroll region and moves the rows of `shown` to
// match, so the diff sends only what the move did not bring. The rows scrolled in are marked
// in `repaint` (their cells are blank in the terminal's default colours, since the pen is
// reset before scrolling) so the diff sends them whole.
void CursesTerminal::Impl::ScrollShown(const VirtualScreen& screen, int rows,
                                       std::vector<char>& repaint) {
  const int columns = screen.columns();
  const ScreenCell* now = screen.cells().data();
  const ScreenCell* was = shown.cells().data();
  const auto rowOf = [columns](const ScreenCell* cells, int y) {
    return cells + static_cast<std::ptrdiff_t>(y - 1) * columns;
  };
  // A scroll pays for itself only when several rows changed.
  int changedRows = 0;
  for (int y = 1; y <= rows; ++y) {
    if (!std::equal(rowOf(now, y), rowOf(now, y) + columns, rowOf(was, y))) ++changedRows;
  }
  if (changedRows < 3) return;
  const std::optional<ScrollBand> band =
      FindScroll(rows, columns, MaxScrollShift, [&](int newRow, int oldRow) {
        const ScreenCell* a = rowOf(now, newRow);
        const ScreenCell* b = rowOf(was, oldRow);
        int differing = 0;
        for (int x = 0; x < columns; ++x) differing += a[x] != b[x] ? 1 : 0;
        return differing;
      });
  if (!band || !CanScroll(band->shift)) return;
  // A terminal that wraps at once never has its last cell written, so a band reaching it
  // would leave a cell there that the diff cannot put right.
  if (sequences.autoMargin && !sequences.lateWrap && band->bottom == size.rows) return;
  const Sequences& s = sequences;
  const int lines = std::abs(band->shift);
  // The blank rows scrolled in take the current background: make it the default one.
  out += s.plain;
  pen = Pen{};
  pen.valid = true;
  out += WithParameters(s.scrollRegion, band->top - 1, band->bottom - 1);
  // Setting the region may move the cursor.
  cursorX = cursorY = 0;
  const bool up = band->shift > 0;
  MoveTo(1, up ? band->bottom : band->top);
  const std::string& by = up ? s.scrollUpBy : s.scrollDownBy;
  if (lines > 1 && !by.empty()) {
    out += WithParameters(by, lines);
  } else {
    for (int i = 0; i < lines; ++i) out += up ? s.scrollUp : s.scrollDown;
  }
  out += WithParameters(s.scrollRegion, 0, size.rows - 1);
  cursorX = cursorY = 0;
  // The model follows: moved rows keep their cells, the rows scrolled in are repainted.
  if (up) {
    for (int y = band->top; y <= band->bottom - lines; ++y) {
      shown.WriteRow(y, 1, shown.ReadRow(y + lines, 1, columns));
    }
    for (int y = band->bottom - lines + 1; y <= band->bottom; ++y) repaint[y] = 1;
  } else {
    for (int y = band->bottom; y >= band->top + lines; --y) {
      shown.WriteRow(y, 1, shown.ReadRow(y - lines, 1, columns));
    }
    for (int y = band->top; y < band->top + lines; ++y) repaint[y] = 1;
  }
}

void CursesTerminal::Impl::Flush() {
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
  } else if (sequences.rowsHint > 0 && sequences.columnsHint > 0) {
    size = TerminalSize{sequences.rowsHint, sequences.columnsHint};
  } else {
    size = TerminalSize{25, 80};
  }
  fullRedraw = true;
}

std::string CursesTerminal::Impl::RestoreText() const {
  const Sequences& s = sequences;
  std::string text = s.plain + s.show;
  // A present cut short by a signal may have left a scroll region set: the parameterless
  // form of the VT100 sequence gives the whole screen back, whatever its size is by then.
  if (s.scrollRegion.rfind("\033[", 0) == 0) text += "\033[r";
  if (shapeChanged || program) text += s.shapeReset;
  // Without a separate screen to leave, the program's screen is cleared instead.
  text += s.leave.empty() ? s.clearAll : s.leave;
  return text;
}

int CursesTerminal::Impl::WaitForInput(int timeoutMs) {
  for (;;) {
    if (program && signalState.resized) {
      signalState.resized = 0;
      char drain[64];
      while (read(signalState.wakePipe[0], drain, sizeof drain) > 0) {
      }
      return -1;
    }
    pollfd fds[2] = {{inFd, POLLIN, 0}, {program ? signalState.wakePipe[0] : -1, POLLIN, 0}};
    const int n = poll(fds, 2, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return 0;
    if (n < 0 || fds[0].revents != 0) return 1;  // a read reports any trouble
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
  if (programTerminal && (!isatty(inFd) || !isatty(outFd) || signalState.installed)) {
    return nullptr;
  }
  const char* type = termName != nullptr ? termName : std::getenv("TERM");
  if (type == nullptr || *type == '\0') return nullptr;
  auto impl = std::make_unique<Impl>();
  Impl& t = *impl;
  t.inFd = inFd;
  t.outFd = outFd;
  t.program = programTerminal;
  // Only the character type follows the environment: numbers keep the C conventions.
  std::setlocale(LC_CTYPE, "");
  t.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  t.decoder = KeyDecoder(t.utf8);
  if (!LoadSequences(type, outFd, &t.sequences, &t.decoder)) return nullptr;

  const char* noColour = std::getenv("NO_COLOR");
  if (t.sequences.colourCount < 8) {
    t.mode = ColourMode::Monochrome;
  } else if (noColour != nullptr && *noColour != '\0') {
    t.mode = ColourMode::BlackAndWhite;
  } else {
    t.mode = ColourMode::Colour;
  }
  t.FollowSize();

  t.haveTermios = tcgetattr(inFd, &t.savedTermios) == 0;
  if (programTerminal) {
    SignalState& state = signalState;
    state.inFd = inFd;
    state.outFd = outFd;
    state.savedTermios = t.savedTermios;
    state.haveTermios = t.haveTermios;
    const std::string restore = t.RestoreText();
    state.restoreLength = std::min(restore.size(), sizeof state.restore);
    std::memcpy(state.restore, restore.data(), state.restoreLength);
    if (pipe(state.wakePipe) == 0) {
      for (int fd : state.wakePipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    state.resized = 0;
    InstallSignals();
  }
  // Raw mode only once the signal handlers can undo it.
  if (t.haveTermios) {
    termios raw = t.savedTermios;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(inFd, TCSANOW, &raw);
  }

  t.out += t.sequences.enter;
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
  const int termRows = t.size.rows;
  const int termColumns = t.size.columns;
  const bool small = termRows < screen.rows() || termColumns < screen.columns();
  const int rows = std::min(screen.rows(), small ? termRows - 1 : termRows);
  const int columns = std::min(screen.columns(), termColumns);
  if (small != t.wasSmall || screen.rows() != t.shown.rows() ||
      screen.columns() != t.shown.columns()) {
    t.fullRedraw = true;
  }
  const bool full = t.fullRedraw;
  if (full) {
    t.out += t.sequences.plain + t.sequences.clearAll;
    t.pen = Pen{};
    t.cursorX = t.cursorY = 0;
  }
  std::vector<char> repaint(static_cast<std::size_t>(std::max(rows, 0)) + 1, 0);
  if (!full && !small && columns == termColumns) t.ScrollShown(screen, rows, repaint);
  for (int y = 1; y <= rows; ++y) {
    const bool wholeRow = full || repaint[static_cast<std::size_t>(y)] != 0;
    for (int x = 1; x <= columns; ++x) {
      const ScreenCell cell = screen.Cell(x, y);
      if (wholeRow || cell != t.shown.Cell(x, y)) t.PutCell(x, y, cell);
    }
  }
  if (small && full && termRows >= 1) {
    t.MoveTo(1, termRows);
    t.SetPen(Pen{true, -1, -1, false, false, true});
    t.out += SmallNotice.substr(0, static_cast<std::size_t>(std::max(termColumns - 1, 0)));
    t.cursorX = t.cursorY = 0;
  }
  t.shown = screen;
  t.wasSmall = small;
  t.fullRedraw = false;
  t.ShowCursor(screen, rows, columns);
  t.Flush();
}

std::optional<KeyCode> CursesTerminal::ReadKey() {
  Impl& t = *impl_;
  if (t.restored) Fatal("The terminal has gone away");
  for (;;) {
    if (!t.pending.empty()) {
      DecodedKey decoded = t.decoder.Decode(t.pending, false);
      if (decoded.status == DecodedKey::Status::Incomplete) {
        const int ready = t.WaitForInput(EscWaitMs);
        if (ready < 0) {
          t.FollowSize();
          return std::nullopt;
        }
        if (ready > 0) {
          t.ReadMore();
          continue;
        }
        decoded = t.decoder.Decode(t.pending, true);
      }
      t.pending.erase(0, std::max<std::size_t>(decoded.length, 1));
      if (decoded.status == DecodedKey::Status::Key) return decoded.key;
      continue;
    }
    const int ready = t.WaitForInput(-1);
    if (ready < 0) {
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
    if (decoded.status == DecodedKey::Status::Incomplete) return false;
    t.pending.erase(0, decoded.length);
  }
  return false;
}

void CursesTerminal::Bell() {
  Impl& t = *impl_;
  if (t.restored) return;
  t.out += t.sequences.bellText;
  t.Flush();
}

void CursesTerminal::Restore() {
  Impl& t = *impl_;
  if (t.restored) return;
  t.restored = true;
  t.out += t.RestoreText();
  t.Flush();
  if (t.haveTermios) tcsetattr(t.inFd, TCSANOW, &t.savedTermios);
  if (t.program) UninstallSignals();
}

std::unique_ptr<Terminal> OpenCursesTerminal() {
  return CursesTerminal::Open(STDIN_FILENO, STDOUT_FILENO, nullptr, true);
}

}  // namespace quorex

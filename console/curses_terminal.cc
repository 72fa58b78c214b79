// The curses backend. Output goes through curses, which keeps its own copy of the terminal's
// contents; on top of that the backend keeps the screen as last presented (shown) and hands
// curses only the cells that differ, so a present costs work in proportion to the change.
// Input bypasses curses: raw bytes are read from the descriptor and decoded by KeyDecoder.
//
// Invariants: while the terminal is open and not restored, the tty is in raw mode (no echo,
// no signals from Ctrl-C, Ctrl-\ or Ctrl-Z); `shown` equals what curses was last given for
// the visible part of the screen unless fullRedraw is set.
#include "console/curses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/keyboard.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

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
  // The handler was installed with SA_RESETHAND and SA_NODEFER: this ends the program.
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
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = RestoreOnSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signal : endingSignals) sigaction(signal, &action, nullptr);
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

// A string capability of the current terminal, or empty.
std::string Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// PC colour order (1 blue, 2 green, 4 red, 8 bright) to the terminal's (1 red, 4 blue).
short AnsiColour(int pc) {
  return static_cast<short>(((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8));
}

// Terminal key sequences from the description, for the decoder.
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
constexpr const char* SmallNotice = "Tessarine Calc needs a terminal of at least 80 x 25";

enum class CursorStyle { Unknown, Hidden, Underline, Block };

}  // namespace

struct CursesTerminal::Impl {
  int inFd = -1;
  int outFd = -1;
  FILE* in = nullptr;
  FILE* out = nullptr;
  SCREEN* screen = nullptr;
  bool program = false;
  bool utf8 = false;
  bool restored = false;
  ColourMode mode = ColourMode::Colour;
  bool sixteenColours = false;
  int pairOffset = 0;  // 1 when pair 0 need not be used
  KeyDecoder decoder;
  std::string pending;  // bytes read but not yet decoded
  TerminalSize size;
  VirtualScreen shown{1, 1};
  bool fullRedraw = true;
  bool wasSmall = false;
  CursorStyle cursor = CursorStyle::Unknown;
  std::string cursorBlock, cursorUnderline, cursorReset;  // the DECSCUSR forms, if any
  bool alternateScreen = false;

  ~Impl() {
    if (screen != nullptr) delscreen(screen);
    if (in != nullptr) fclose(in);
    if (out != nullptr) fclose(out);
  }

  void SetColours();
  void AttributesOf(uint8_t attribute, attr_t* attrs, short* pair) const;
  void DrawCell(int x, int y, ScreenCell cell);
  void ShowCursor(const VirtualScreen& screen, int shownRows, int shownColumns);
  void ReadMore();
  // Waits for input up to timeoutMs (-1: for ever). Gives 1 for input, 0 for a timeout and
  // -1 for a size change.
  int WaitForInput(int timeoutMs);
  void FollowSize();
  void WriteRaw(const std::string& bytes) const;
};

void CursesTerminal::Impl::WriteRaw(const std::string& bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(outFd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void CursesTerminal::Impl::SetColours() {
  if (!has_colors() || mode != ColourMode::Colour) return;
  start_color();
  // Pair 0 shows light grey on black, the screen's usual attribute, where the terminal
  // allows; the other combinations get pairs of their own.
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  sixteenColours = COLORS >= 16 && COLOR_PAIRS > 128;
  const int needed = sixteenColours ? 128 : 64;
  pairOffset = COLOR_PAIRS > needed ? 1 : 0;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < (sixteenColours ? 16 : 8); ++fg) {
      short pair;
      attr_t attrs;
      AttributesOf(static_cast<uint8_t>(bg << 4 | fg), &attrs, &pair);
      if (pair != 0) init_pair(pair, AnsiColour(fg), AnsiColour(bg));
    }
  }
}

void CursesTerminal::Impl::AttributesOf(uint8_t attribute, attr_t* attrs, short* pair) const {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  const bool blink = attribute & 0x80;
  *attrs = blink ? A_BLINK : A_NORMAL;
  *pair = 0;
  if (mode != ColourMode::Colour || !has_colors()) {
    if (fg & 8) *attrs |= A_BOLD;
    if (bg != 0) *attrs |= A_REVERSE;
    return;
  }
  int index;
  if (sixteenColours) {
    index = bg * 16 + fg;
  } else {
    index = bg * 8 + (fg & 7);
    if (fg & 8) *attrs |= A_BOLD;  // bright foregrounds as bold on 8-colour terminals
  }
  if (pairOffset == 0) {
    // Without a spare pair, light grey on black (index 7) takes pair 0 and black on black
    // takes its place.
    if (index == 7)
      index = 0;
    else if (index == 0)
      index = 7;
  }
  *pair = static_cast<short>(index + pairOffset);
}

void CursesTerminal::Impl::DrawCell(int x, int y, ScreenCell cell) {
  attr_t attrs;
  short pair;
  AttributesOf(cell.attribute, &attrs, &pair);
  if (utf8) {
    const wchar_t text[2] = {static_cast<wchar_t>(Cp437Glyph(cell.character)), 0};
    cchar_t wide;
    setcchar(&wide, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, y - 1, x - 1, &wide);
  } else {
    const chtype c = static_cast<unsigned char>(Cp437Ascii(cell.character));
    mvwaddch(stdscr, y - 1, x - 1, c | attrs | COLOR_PAIR(pair));
  }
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
    wmove(stdscr, y - 1, x - 1);
  }
  if (style == cursor) return;
  cursor = style;
  if (style == CursorStyle::Hidden) {
    curs_set(0);
  } else if (!cursorBlock.empty()) {
    curs_set(1);
  } else {
    // Without DECSCUSR the terminal's "very visible" cursor is the nearest to a block.
    curs_set(style == CursorStyle::Block ? 2 : 1);
  }
}

void CursesTerminal::Impl::FollowSize() {
  winsize ws{};
  if (ioctl(outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  size = TerminalSize{LINES, COLS};
  fullRedraw = true;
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
    if (n < 0) return 1;  // let the read report the trouble
    if (fds[0].revents != 0) return 1;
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
  if (programTerminal && (!isatty(inFd) || !isatty(outFd))) return nullptr;
  if (programTerminal && signalState.installed) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->inFd = inFd;
  impl->outFd = outFd;
  impl->program = programTerminal;
  // Only the character type follows the environment: numbers keep the C conventions.
  std::setlocale(LC_CTYPE, "");
  impl->utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  impl->decoder = KeyDecoder(impl->utf8);

  termios saved{};
  const bool haveTermios = tcgetattr(inFd, &saved) == 0;
  const int inCopy = dup(inFd);
  const int outCopy = dup(outFd);
  impl->in = inCopy >= 0 ? fdopen(inCopy, "r") : nullptr;
  impl->out = outCopy >= 0 ? fdopen(outCopy, "w") : nullptr;
  if (impl->in == nullptr || impl->out == nullptr) {
    if (impl->in == nullptr && inCopy >= 0) close(inCopy);
    if (impl->out == nullptr && outCopy >= 0) close(outCopy);
    return nullptr;
  }
  const char* type = termName != nullptr ? termName : std::getenv("TERM");
  if (type == nullptr || *type == '\0') return nullptr;
  impl->screen = newterm(type, impl->out, impl->in);
  if (impl->screen == nullptr) return nullptr;
  set_term(impl->screen);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  typeahead(-1);  // never break off an update because keys are waiting

  const char* noColour = std::getenv("NO_COLOR");
  if (!has_colors()) {
    impl->mode = ColourMode::Monochrome;
  } else if (noColour != nullptr && *noColour != '\0') {
    impl->mode = ColourMode::BlackAndWhite;
  } else {
    impl->mode = ColourMode::Colour;
  }
  impl->SetColours();

  for (const TerminfoKey& entry : terminfoKeys) {
    impl->decoder.AddSequence(Capability(entry.capability), entry.key);
  }
  const std::string shape = Capability("Ss");
  if (!shape.empty()) {
    impl->cursorBlock = tiparm(shape.c_str(), 2);
    impl->cursorUnderline = tiparm(shape.c_str(), 4);
    impl->cursorReset = Capability("Se");
    if (impl->cursorReset.empty()) impl->cursorReset = tiparm(shape.c_str(), 0);
  }
  impl->alternateScreen = !Capability("smcup").empty();
  impl->size = TerminalSize{LINES, COLS};

  if (programTerminal) {
    SignalState& state = signalState;
    state.inFd = inFd;
    state.outFd = outFd;
    state.savedTermios = saved;
    state.haveTermios = haveTermios;
    const std::string restore =
        Capability("sgr0") + Capability("cnorm") + impl->cursorReset + Capability("rmcup");
    state.restoreLength = std::min(restore.size(), sizeof state.restore);
    std::memcpy(state.restore, restore.data(), state.restoreLength);
    if (pipe(state.wakePipe) == 0) {
      for (int fd : state.wakePipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    state.resized = 0;
    InstallSignals();
  }
  return std::unique_ptr<CursesTerminal>(new CursesTerminal(std::move(impl)));
}

CursesTerminal::CursesTerminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

CursesTerminal::~CursesTerminal() { Restore(); }

TerminalSize CursesTerminal::Size() const { return impl_->size; }

ColourMode CursesTerminal::colourMode() const { return impl_->mode; }

void CursesTerminal::Present(const VirtualScreen& screen) {
  Impl& t = *impl_;
  if (t.restored) return;
  set_term(t.screen);
  const int termRows = t.size.rows;
  const int termColumns = t.size.columns;
  const bool small = termRows < screen.rows() || termColumns < screen.columns();
  const int rows = std::min(screen.rows(), small ? termRows - 1 : termRows);
  const int columns = std::min(screen.columns(), termColumns);
  if (small != t.wasSmall || screen.rows() != t.shown.rows() ||
      screen.columns() != t.shown.columns()) {
    t.fullRedraw = true;
  }
  if (t.fullRedraw) werase(stdscr);
  for (int y = 1; y <= rows; ++y) {
    for (int x = 1; x <= columns; ++x) {
      const ScreenCell cell = screen.Cell(x, y);
      if (t.fullRedraw || cell != t.shown.Cell(x, y)) t.DrawCell(x, y, cell);
    }
  }
  if (small && t.fullRedraw && termRows >= 1) {
    wmove(stdscr, termRows - 1, 0);
    wattrset(stdscr, A_REVERSE);
    waddnstr(stdscr, SmallNotice, termColumns);
    wattrset(stdscr, A_NORMAL);
  }
  t.shown = screen;
  t.wasSmall = small;
  t.fullRedraw = false;
  const CursorStyle before = t.cursor;
  t.ShowCursor(screen, rows, columns);
  wnoutrefresh(stdscr);
  doupdate();
  if (t.cursor != before && !t.cursorBlock.empty()) {
    if (t.cursor == CursorStyle::Block) t.WriteRaw(t.cursorBlock);
    if (t.cursor == CursorStyle::Underline) t.WriteRaw(t.cursorUnderline);
  }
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
  if (impl_->restored) return;
  set_term(impl_->screen);
  beep();
}

void CursesTerminal::Restore() {
  Impl& t = *impl_;
  if (t.restored) return;
  t.restored = true;
  set_term(t.screen);
  if (!t.alternateScreen) {
    // No separate screen to leave: the program's screen is cleared instead.
    werase(stdscr);
    wrefresh(stdscr);
  }
  if (!t.cursorReset.empty() && t.cursor != CursorStyle::Unknown) t.WriteRaw(t.cursorReset);
  curs_set(1);
  endwin();
  if (t.program) UninstallSignals();
}

std::unique_ptr<Terminal> OpenCursesTerminal() {
  return CursesTerminal::Open(STDIN_FILENO, STDOUT_FILENO, nullptr, true);
}

}  // namespace quorex

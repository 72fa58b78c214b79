#include "console/curses_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/key_input.h"
#include "console/test_pty.h"
#include "console/terminal_gone.h"

namespace quorex {
namespace {

// Bytes written into a pipe (or typed on a terminal) that its reading side has not read yet.
int UnreadInput(int fd) {
  int count = 0;
  return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// A small model of a terminal that understands the sequences the backend sends for the
// terminal types used here: text, CR, LF, cursor addressing and motion, colours, clearing, and
// the scroll region with its scrolls (scrolled-in rows take the current background). It shows
// what a real terminal would end up displaying, characters and colours.
class TerminalModel {
 public:
  struct Cell {
    char character = ' ';
    int foreground = -1, background = -1;
    bool bold = false;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  TerminalModel(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {
    bottom_ = rows - 1;
  }

  void Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b) {
        i = Escape(bytes, i + 1);
      } else if (c == '\r') {
        x_ = 0, wrap_ = false, ++i;
      } else if (c == '\n') {
        LineFeed(), ++i;
      } else if (c < 0x20) {
        ++i;
      } else {
        Print(c < 0x80 ? static_cast<char>(c) : '?');
        ++i;
        while (c >= 0xC0 && i < bytes.size() && (bytes[i] & 0xC0) == 0x80) ++i;
      }
    }
  }
  Cell At(int x, int y) const { return cells_[Index(x - 1, y - 1)]; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * columns_ + x); }
  Cell Blank() const { return Cell{' ', -1, background_, false}; }
  void Print(char c) {
    if (wrap_) {
      x_ = 0, wrap_ = false;
      LineFeed();
    }
    cells_[Index(x_, y_)] = Cell{c, foreground_, background_, bold_};
    if (x_ + 1 < columns_) {
      ++x_;
    } else {
      wrap_ = true;
    }
  }
  void LineFeed() {
    wrap_ = false;
    if (y_ == bottom_) {
      ScrollUp(1);
    } else if (y_ + 1 < rows_) {
      ++y_;
    }
  }
  // Scrolls the rows top_..bottom_ up (n > 0) or down (n < 0).
  void ScrollUp(int n) {
    for (int step = 0; step < std::abs(n); ++step) {
      if (n > 0) {
        for (int y = top_; y < bottom_; ++y) CopyRow(y + 1, y);
        ClearRow(bottom_);
      } else {
        for (int y = bottom_; y > top_; --y) CopyRow(y - 1, y);
        ClearRow(top_);
      }
    }
  }
  void CopyRow(int from, int to) {
    for (int x = 0; x < columns_; ++x) cells_[Index(x, to)] = cells_[Index(x, from)];
  }
  void ClearRow(int y) {
    for (int x = 0; x < columns_; ++x) cells_[Index(x, y)] = Blank();
  }
  std::size_t Escape(const std::string& bytes, std::size_t i) {
    if (i >= bytes.size()) return i;
    const char kind = bytes[i];
    if (kind == '(' || kind == ')') return i + 2;
    if (kind == 'M') {
      wrap_ = false;
      if (y_ == top_) {
        ScrollUp(-1);
      } else if (y_ > 0) {
        --y_;
      }
      return i + 1;
    }
    if (kind != '[') return i + 1;
    std::vector<int> parameters{-1};
    for (++i; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        parameters.back() = std::max(parameters.back(), 0) * 10 + (c - '0');
      } else if (c == ';') {
        parameters.push_back(-1);
      } else if (c == '?' || c == ' ' || c == '>') {
        continue;
      } else {
        Control(c, parameters, bytes[i - 1] == ' ');
        return i + 1;
      }
    }
    return i;
  }
  void Control(char final, const std::vector<int>& p, bool space) {
    const auto arg = [&](std::size_t n, int fallback) {
      return n < p.size() && p[n] > 0 ? p[n] : fallback;
    };
    if (space) return;  // cursor shapes
    switch (final) {
      case 'H':
        y_ = std::clamp(arg(0, 1), 1, rows_) - 1;
        x_ = std::clamp(arg(1, 1), 1, columns_) - 1;
        wrap_ = false;
        break;
      case 'C':
        x_ = std::min(x_ + arg(0, 1), columns_ - 1);
        wrap_ = false;
        break;
      case 'J':
        for (std::size_t at = p[0] == 2 ? 0 : Index(x_, y_); at < cells_.size(); ++at) {
          cells_[at] = Blank();
        }
        break;
      case 'r':
        top_ = arg(0, 1) - 1;
        bottom_ = arg(1, rows_) - 1;
        x_ = y_ = 0;
        wrap_ = false;
        break;
      case 'S':
        ScrollUp(arg(0, 1));
        break;
      case 'T':
        ScrollUp(-arg(0, 1));
        break;
      case 'm':
        for (const int code : p) {
          if (code <= 0) {
            foreground_ = background_ = -1;
            bold_ = false;
          } else if (code == 1) {
            bold_ = true;
          } else if (code >= 30 && code <= 37) {
            foreground_ = code - 30;
          } else if (code >= 90 && code <= 97) {
            foreground_ = code - 90 + 8;
          } else if (code >= 40 && code <= 47) {
            background_ = code - 40;
          }
        }
        break;
      default:
        break;
    }
  }

  int rows_, columns_;
  std::vector<Cell> cells_;
  int x_ = 0, y_ = 0, top_ = 0, bottom_ = 0;
  bool wrap_ = false;
  int foreground_ = -1, background_ = -1;
  bool bold_ = false;
};

// What a terminal of `type` shows after being sent a full repaint of `screen` only.
TerminalModel FullRepaint(const char* type, const VirtualScreen& screen) {
  TerminalModel model(screen.rows(), screen.columns());
  Pty pty;
  auto terminal = CursesTerminal::Open(pty.slave(), pty.slave(), type, false);
  if (terminal == nullptr) {
    ADD_FAILURE() << "cannot open " << type;
    return model;
  }
  pty.StartReading();
  terminal->Present(screen);
  model.Feed(pty.TakeOutput());
  terminal.reset();
  pty.StopReading();
  return model;
}

// Where two terminal models show different things, as a list of cells.
std::string Differences(const TerminalModel& a, const TerminalModel& b) {
  std::string text;
  for (int y = 1; y <= a.rows(); ++y) {
    for (int x = 1; x <= a.columns(); ++x) {
      if (!(a.At(x, y) == b.At(x, y)) && text.size() < 400) {
        text += "(" + std::to_string(x) + "," + std::to_string(y) + ")'" + a.At(x, y).character +
                "'/'" + b.At(x, y).character + "' ";
      }
    }
  }
  return text;
}

class CursesTerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!pty_.ok()) GTEST_SKIP() << "no pseudo-terminals here";
    unsetenv("NO_COLOR");
    terminal_ = CursesTerminal::Open(pty_.slave(), pty_.slave(), "xterm-256color", false);
    ASSERT_NE(terminal_, nullptr);
    pty_.StartReading();
  }
  void TearDown() override {
    terminal_.reset();
    pty_.StopReading();
  }
  Pty pty_;
  std::unique_ptr<CursesTerminal> terminal_;
};

TEST_F(CursesTerminalTest, SendsOnlyWhatChanged) {
  EXPECT_EQ(terminal_->Size().rows, 25);
  EXPECT_EQ(terminal_->Size().columns, 80);
  EXPECT_EQ(terminal_->colourMode(), ColourMode::Colour);
  VirtualScreen screen(25, 80);
  screen.MoveCursor(1, 1);
  screen.SetAttribute(0x1E);  // yellow on blue, in PC colour order
  screen.Write("Hello");
  terminal_->Present(screen);
  const std::string first = pty_.TakeOutput();
  EXPECT_TRUE(Contains(first, "Hello"));
  EXPECT_TRUE(Contains(first, "\x1b[93m")) << "bright yellow";
  EXPECT_TRUE(Contains(first, "\x1b[44m")) << "blue background";

  terminal_->Present(screen);
  EXPECT_EQ(pty_.TakeOutput(), "");

  screen.SetCell(40, 12, ScreenCell{'Z', 0x1E});
  terminal_->Present(screen);
  const std::string change = pty_.TakeOutput();
  EXPECT_TRUE(Contains(change, "Z"));
  // The cursor motion to the cell, its colours and its character: nothing more.
  EXPECT_EQ(change, "\x1b[12;40H\x1b[93m\x1b[44mZ");
}

// A screen like a sheet window: a title row, rows of a list with row numbers in the left
// column (their own colours per entry, the numbers fixed to the screen row) and a status row.
void DrawList(VirtualScreen& screen, int top) {
  screen.MoveCursor(1, 1);
  screen.SetAttribute(0x4F);
  screen.Write("Title row");
  for (int y = 2; y < screen.rows(); ++y) {
    const int entry = top + y;
    screen.MoveCursor(1, y);
    screen.SetAttribute(0x70);
    screen.Write(std::to_string(10 + y));
    screen.SetAttribute(static_cast<uint8_t>(0x10 * (entry % 4) + 0x08 + entry % 7));
    std::string text = " entry " + std::to_string(entry) + " ";
    while (static_cast<int>(text.size()) < 60 + entry % 15)
      text += static_cast<char>('a' + entry % 26);
    screen.Write(text);
    screen.SetAttribute(0x07);
    screen.Write(std::string(static_cast<std::size_t>(screen.columns()), ' '));
  }
  screen.MoveCursor(1, screen.rows());
  screen.SetAttribute(0x30);
  screen.Write("Status " + std::to_string(top));
}

// A band of rows moved by a few rows is scrolled on the terminal, and the terminal ends up
// showing what a full repaint would show; a terminal without a scroll region gets the moved
// cells again, with the same result.
TEST(CursesTerminalScrollTest, AMovedBandIsScrolledWithTheSameResult) {
  struct Case {
    const char* type;
    int by;  // how far the list moves up
    bool region;
  };
  for (const Case& c : {Case{"xterm-256color", 1, true}, Case{"xterm-256color", -1, true},
                        Case{"xterm-256color", 3, true}, Case{"xterm-256color", -2, true},
                        Case{"linux", 1, true}, Case{"ansi", 1, false}}) {
    SCOPED_TRACE(std::string(c.type) + " by " + std::to_string(c.by));
    Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminals here";
    auto terminal = CursesTerminal::Open(pty.slave(), pty.slave(), c.type, false);
    ASSERT_NE(terminal, nullptr);
    pty.StartReading();
    TerminalModel model(25, 80);
    VirtualScreen screen(25, 80);
    DrawList(screen, 10);
    terminal->Present(screen);
    model.Feed(pty.TakeOutput());
    const std::size_t before = terminal->bytesWritten();
    DrawList(screen, 10 + c.by);
    terminal->Present(screen);
    const std::string scroll = pty.TakeOutput();
    model.Feed(scroll);
    const std::size_t sent = terminal->bytesWritten() - before;
    EXPECT_EQ(Contains(scroll, "\x1b[2;24r"), c.region) << "the band's region";
    if (c.region) {
      EXPECT_TRUE(Contains(scroll, "\x1b[1;25r")) << "the region reset";
      EXPECT_LT(sent, 600u) << "only the rows scrolled in and the status row";
    } else {
      EXPECT_GT(sent, 1500u) << "the moved cells again";
    }
    EXPECT_EQ(Differences(model, FullRepaint(c.type, screen)), "");
    // A further present changes nothing on a terminal that shows the right screen.
    terminal->Present(screen);
    EXPECT_EQ(pty.TakeOutput(), "");
    terminal.reset();
    pty.StopReading();
  }
}

TEST_F(CursesTerminalTest, CursorShapes) {
  VirtualScreen screen(25, 80);
  screen.MoveCursor(5, 3);
  screen.SetCursorShape(0x000D);  // block
  terminal_->Present(screen);
  EXPECT_TRUE(Contains(pty_.TakeOutput(), "\x1b[2 q"));
  screen.SetCursorShape(0x0B0C);  // underline
  terminal_->Present(screen);
  const std::string underline = pty_.TakeOutput();
  EXPECT_TRUE(Contains(underline, "\x1b[4 q"));
  screen.SetCursorShape(HiddenCursor);
  terminal_->Present(screen);
  EXPECT_TRUE(Contains(pty_.TakeOutput(), "\x1b[?25l"));
}

TEST_F(CursesTerminalTest, GlyphsFollowTheLocale) {
  VirtualScreen screen(25, 80);
  screen.Write("\x10");
  terminal_->Present(screen);
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  EXPECT_TRUE(Contains(pty_.TakeOutput(), utf8 ? "\xe2\x96\xba" : ">"));
}

TEST_F(CursesTerminalTest, ASmallTerminalShowsTheTopLeftAndANotice) {
  pty_.SetSize(20, 60);
  std::raise(SIGWINCH);  // not installed for this terminal: the default ignores it
  VirtualScreen screen(25, 80);
  screen.Write(std::string(80, 'x'));
  // The size is only picked up through a program terminal's SIGWINCH; reopen instead.
  terminal_.reset();
  pty_.TakeOutput();
  terminal_ = CursesTerminal::Open(pty_.slave(), pty_.slave(), "xterm-256color", false);
  ASSERT_NE(terminal_, nullptr);
  EXPECT_EQ(terminal_->Size().rows, 20);
  terminal_->Present(screen);
  const std::string output = pty_.TakeOutput();
  EXPECT_TRUE(Contains(output, std::string(60, 'x')));
  EXPECT_FALSE(Contains(output, std::string(61, 'x')));
  EXPECT_TRUE(Contains(output, "needs a terminal of at least 80 x 25"));
}

TEST_F(CursesTerminalTest, KeysAreDecodedInRawMode) {
  termios mode{};
  ASSERT_EQ(tcgetattr(pty_.slave(), &mode), 0);
  EXPECT_EQ(mode.c_lflag & (ISIG | ICANON | ECHO), 0u);

  pty_.Type("a\x7f\r\x03\x1b[1;5D\x1bx\x1b[99~b");
  for (KeyCode want : {KeyCode{'a'}, Key::Backspace, Key::Enter, Key::CtrlC, Key::CtrlLeft,
                       Key::AltX, KeyCode{'b'}}) {
    const std::optional<KeyCode> key = terminal_->ReadKey();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, want);
  }
  pty_.Type("\x1b");  // a lone ESC, decided after a short pause
  EXPECT_EQ(terminal_->ReadKey(), std::optional<KeyCode>(Key::Esc));
}

TEST_F(CursesTerminalTest, KeyWaitingSeesKeysOnly) {
  EXPECT_FALSE(terminal_->KeyWaiting());
  pty_.Type("\x1b[200~");  // names no key
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(terminal_->KeyWaiting());
  pty_.Type("q");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(terminal_->KeyWaiting());
  EXPECT_EQ(terminal_->ReadKey(), std::optional<KeyCode>('q'));
  EXPECT_FALSE(terminal_->KeyWaiting());
}

TEST_F(CursesTerminalTest, ALoneEscIsWaitingOnceNothingFollowedIt) {
  pty_.Type("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  terminal_->KeyWaiting();  // may be the start of a sequence yet
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(terminal_->KeyWaiting());
  EXPECT_EQ(terminal_->ReadKey(), std::optional<KeyCode>(Key::Esc));
  EXPECT_FALSE(terminal_->KeyWaiting());
  // The start of a sequence whose rest follows in time is one key.
  pty_.Type("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  terminal_->KeyWaiting();
  pty_.Type("[A");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(terminal_->KeyWaiting());
  EXPECT_EQ(terminal_->ReadKey(), std::optional<KeyCode>(Key::Up));
}

// A lone ESC against the keys after it, through the backend's read loop at many delays. The
// reader takes a key, looks for keys typed ahead (as the keyboard does after each key) and may
// then be busy for a while (drawing, a command) before it asks for the next one. An ESC
// followed by a letter after the wait must give two keys however its arrival fell against the
// reader's looks, a lone ESC is acted on before the next key comes, and ESC with a letter in
// one write is one key. The keys come through a pipe, which tells exactly when the backend
// has taken them.
TEST_F(CursesTerminalTest, ALoneEscAgainstTheKeysAfterItAtManyDelays) {
  int keysPipe[2];
  ASSERT_EQ(pipe(keysPipe), 0);
  std::unique_ptr<CursesTerminal> reader =
      CursesTerminal::Open(keysPipe[0], pty_.slave(), "xterm-256color", false);
  ASSERT_NE(reader, nullptr);
  const auto type = [&](std::string_view bytes) {
    ASSERT_EQ(write(keysPipe[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  };
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  };
  const auto sleep = [](int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  };
  constexpr int Wait = static_cast<int>(KeyInput::EscWaitMs);
  struct Case {
    int busyMs;   // the reader's work after its look
    int afterMs;  // from the backend's taking the ESC to the letter; -1: one write "ESC x"
  };
  const Case cases[] = {{0, 40},  {0, 200}, {10, 5}, {40, 0}, {40, 5},
                        {40, 30}, {80, 5},  {0, -1}, {40, -1}};
  const std::vector<KeyCode> twoKeys = {Key::Esc, 'x'};
  const std::vector<KeyCode> altX = {Key::AltX};
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "busy " << c.busyMs << " ms, letter " << c.afterMs
                                      << " ms after, round " << round);
      type("a");
      ASSERT_EQ(reader->ReadKey(), std::optional<KeyCode>('a'));
      Clock::time_point escSent, escTaken, letterSent;
      std::atomic<bool> looked{false};  // the ESC comes after the reader's look
      std::thread writer([&] {
        while (!looked) sleep(1);
        escSent = Clock::now();
        type(c.afterMs < 0 ? "\x1bx" : "\x1b");
        if (c.afterMs < 0) return;
        while (UnreadInput(keysPipe[0]) > 0) sleep(1);
        escTaken = Clock::now();
        sleep(c.afterMs);
        letterSent = Clock::now();
        type("x");
      });
      reader->KeyWaiting();
      looked = true;
      sleep(c.busyMs);
      const Clock::time_point busyEnd = Clock::now();
      std::vector<KeyCode> keys;
      Clock::time_point firstKeyAt;
      while (keys.empty() || (keys.back() != 'x' && keys.back() != Key::AltX)) {
        const std::optional<KeyCode> key = reader->ReadKey();
        ASSERT_TRUE(key.has_value());
        if (keys.empty()) firstKeyAt = Clock::now();
        keys.push_back(*key);
        reader->KeyWaiting();
      }
      writer.join();
      if (c.afterMs < 0) {
        EXPECT_EQ(keys, altX);
        continue;
      }
      // The ESC may have waited since it was sent when the reader was busy then, and at least
      // since the backend took it in any case.
      const bool apart = ms(letterSent - escTaken) > Wait ||
                         (escSent < busyEnd && ms(letterSent - escSent) > Wait);
      if (apart) {
        EXPECT_EQ(keys, twoKeys);
      } else {
        EXPECT_TRUE(keys == twoKeys || keys == altX);  // within the wait either may be right
      }
      if (c.afterMs >= 200) {
        EXPECT_LT(firstKeyAt, letterSent);  // acted on by itself
      }
    }
  }
  reader.reset();
  close(keysPipe[0]);
  close(keysPipe[1]);
}

TEST_F(CursesTerminalTest, RestorePutsTheTerminalBack) {
  VirtualScreen screen(25, 80);
  screen.SetCursorShape(0x000D);
  terminal_->Present(screen);
  pty_.TakeOutput();
  terminal_->Restore();
  const std::string output = pty_.TakeOutput();
  EXPECT_TRUE(Contains(output, "\x1b[?1049l")) << "leaves the program's screen";
  EXPECT_TRUE(Contains(output, "\x1b[?25h")) << "shows the cursor";
  EXPECT_TRUE(Contains(output, "\x1b[2 q")) << "the terminal's own cursor shape";
  termios mode{};
  ASSERT_EQ(tcgetattr(pty_.slave(), &mode), 0);
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
  EXPECT_NE(mode.c_lflag & ECHO, 0u);
  terminal_->Restore();  // twice is harmless
  terminal_->Present(screen);
  EXPECT_EQ(pty_.TakeOutput(), "");
}

TEST(CursesTerminalOpenTest, UnknownTerminalTypeGivesNothing) {
  Pty pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminals here";
  EXPECT_EQ(CursesTerminal::Open(pty.slave(), pty.slave(), "no-such-terminal-type", false),
            nullptr);
  EXPECT_EQ(CursesTerminal::Open(-1, -1, "xterm-256color", false), nullptr);
  // The program's terminal must be a terminal.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_EQ(CursesTerminal::Open(pipeFds[0], pipeFds[1], "xterm-256color", true), nullptr);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST(CursesTerminalOpenTest, NoColorGivesBlackAndWhite) {
  Pty pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminals here";
  setenv("NO_COLOR", "1", 1);
  auto terminal = CursesTerminal::Open(pty.slave(), pty.slave(), "xterm-256color", false);
  unsetenv("NO_COLOR");
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->colourMode(), ColourMode::BlackAndWhite);
  terminal.reset();
  terminal = CursesTerminal::Open(pty.slave(), pty.slave(), "vt100", false);
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->colourMode(), ColourMode::Monochrome);
}

TEST(CursesTerminalSignalTest, ASizeChangeIsReportedByReadKey) {
  Pty pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminals here";
  auto terminal = CursesTerminal::Open(pty.slave(), pty.slave(), "xterm-256color", true);
  ASSERT_NE(terminal, nullptr);
  pty.SetSize(40, 120);
  std::raise(SIGWINCH);  // the pty is not this process's terminal: send it by hand
  EXPECT_EQ(terminal->ReadKey(), std::nullopt);
  EXPECT_EQ(terminal->Size().rows, 40);
  EXPECT_EQ(terminal->Size().columns, 120);
  terminal.reset();
  pty.ReadAvailable();
}

// An ending signal first notes the terminal gone (the key read then gives no key and the
// program writes its rescue files). A further one is ignored while the program heads for its
// rescue (a SIGHUP after a hang-up is the same hang-up; any other within the grace time); only
// one after the grace time, with the rescue not begun, or a crash signal, restores the
// terminal and ends the program at once.
TEST(CursesTerminalSignalTest, TerminatingSignalsRestoreTheTerminal) {
  for (int signal : {SIGTERM, SIGHUP, SIGSEGV}) {
    Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminals here";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto terminal = CursesTerminal::Open(pty.slave(), pty.slave(), "xterm-256color", true);
      if (terminal == nullptr) _exit(3);
      VirtualScreen screen(25, 80);
      screen.Write("content");
      terminal->Present(screen);
      std::raise(signal);
      if (signal != SIGSEGV) {
        if (!TerminalGone() || TerminalGoneSignal() != signal) _exit(5);
        if (terminal->ReadKey()) _exit(6);
        std::raise(SIGHUP);  // the same hang-up, or within the grace time: ignored
        if (FurtherEndingSignals() != 1) _exit(7);
        SetStopGraceMs(0);
        std::raise(SIGTERM);  // stuck before the rescue: ends
      }
      _exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal == SIGSEGV ? SIGSEGV : SIGTERM);
    const std::string output = pty.ReadAvailable();
    const std::size_t content = output.find("content");
    ASSERT_NE(content, std::string::npos);
    EXPECT_NE(output.find("\x1b[?1049l", content), std::string::npos) << signal;
    termios mode{};
    ASSERT_EQ(tcgetattr(pty.slave(), &mode), 0);
    EXPECT_NE(mode.c_lflag & ECHO, 0u) << signal;
  }
}

// Once the rescue is under way, every further ending signal is noted and ignored, however
// late: the rescue is never cut short.
TEST(CursesTerminalSignalTest, SignalsDuringTheRescueAreIgnored) {
  Pty pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminals here";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto terminal = CursesTerminal::Open(pty.slave(), pty.slave(), "xterm-256color", true);
    if (terminal == nullptr) _exit(3);
    std::raise(SIGTERM);
    BeginRescue();
    SetStopGraceMs(0);
    for (int signal : {SIGTERM, SIGTERM, SIGHUP, SIGINT, SIGQUIT}) std::raise(signal);
    _exit(FurtherEndingSignals() == 5 ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quorex

#include "console/curses_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace quorex {
namespace {

// A pseudo-terminal of 25 x 80: the backend works on its slave side, the test reads what was
// sent and types keys on the master side.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    SetSize(25, 80);
  }
  ~Pty() {
    StopReading();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  int slave() const { return slave_; }

  void SetSize(int rows, int columns) const {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  void Type(std::string_view bytes) const {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    ASSERT_EQ(n, static_cast<ssize_t>(bytes.size()));
  }

  // Collects everything the slave side sends, on a thread of its own so that a large
  // present never blocks on a full buffer.
  void StartReading() {
    reading_ = true;
    reader_ = std::thread([this] {
      char buffer[4096];
      while (reading_) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, 10) <= 0) continue;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(n));
      }
    });
  }
  void StopReading() {
    if (!reader_.joinable()) return;
    reading_ = false;
    reader_.join();
  }
  // The output since the last call, once the slave side has been quiet for a moment.
  std::string TakeOutput() {
    std::size_t size = static_cast<std::size_t>(-1);
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      std::lock_guard<std::mutex> lock(mutex_);
      if (output_.size() == size) break;
      size = output_.size();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    std::string taken;
    taken.swap(output_);
    return taken;
  }
  // Reads what is there without a thread (after a child process has ended).
  std::string ReadAvailable() const {
    std::string text;
    char buffer[4096];
    for (;;) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) break;
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::atomic<bool> reading_{false};
  std::mutex mutex_;
  std::string output_;
};

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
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
      _exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    const std::string output = pty.ReadAvailable();
    const std::size_t content = output.find("content");
    ASSERT_NE(content, std::string::npos);
    EXPECT_NE(output.find("\x1b[?1049l", content), std::string::npos) << signal;
    termios mode{};
    ASSERT_EQ(tcgetattr(pty.slave(), &mode), 0);
    EXPECT_NE(mode.c_lflag & ECHO, 0u) << signal;
  }
}

}  // namespace
}  // namespace quorex

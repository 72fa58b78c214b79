// Presenting the screen through the curses backend on a pseudo-terminal: a full screen where
// every cell changes, a one-cell change, a band of rows scrolled by one, and a present with
// nothing changed. Reports the bytes written to the terminal per present beside the time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/drained_pty.h"
#include "console/curses_terminal.h"
#include "console/virtual_screen.h"

namespace quorex {
namespace {

// Fills the screen with a pattern of characters and attributes that differs in every cell
// between phase 0 and phase 1, and whose rows are no shift of the other phase's rows (so the
// backend cannot scroll its way to the next phase).
void Fill(VirtualScreen& screen, int phase) {
  for (int y = 1; y <= screen.rows(); ++y) {
    for (int x = 1; x <= screen.columns(); ++x) {
      const int n = x + 7 * y + 13 * phase;
      screen.SetCell(x, y,
                     ScreenCell{static_cast<uint8_t>('A' + n % 26),
                                static_cast<uint8_t>(n % 3 == 0 ? 0x1F : 0x0B + phase)});
    }
  }
}

// Writes row y of a scrolling list: a row number in the left column, then the list's entry
// `entry` in colours of its own.
void ListRow(VirtualScreen& screen, int y, int entry) {
  screen.MoveCursor(1, y);
  screen.SetAttribute(0x70);
  screen.Write(std::to_string(100 + y));
  screen.SetAttribute(static_cast<uint8_t>(0x10 + entry % 7));
  std::string text = "entry " + std::to_string(entry) + " ";
  while (static_cast<int>(text.size()) < screen.columns() - 3)
    text += static_cast<char>('a' + entry % 26);
  screen.Write(text);
}

struct Setup {
  Setup(int rows, int columns) : pty(rows, columns), screen(rows, columns) {
    setenv("LC_CTYPE", "C.UTF-8", 0);
    terminal = CursesTerminal::Open(pty.slave(), pty.slave(), "xterm-256color", false);
    Fill(screen, 0);
    if (terminal != nullptr) terminal->Present(screen);
  }
  DrainedPty pty;
  VirtualScreen screen;
  std::unique_ptr<CursesTerminal> terminal;
};

void Report(benchmark::State& state, const CursesTerminal& terminal, std::size_t start) {
  const double presents = static_cast<double>(state.iterations());
  state.counters["bytes/present"] =
      presents > 0 ? static_cast<double>(terminal.bytesWritten() - start) / presents : 0;
}

void BM_PresentFullScreen(benchmark::State& state) {
  Setup setup(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (setup.terminal == nullptr) return state.SkipWithError("no terminal");
  const std::size_t start = setup.terminal->bytesWritten();
  int phase = 0;
  for (auto _ : state) {
    phase ^= 1;
    Fill(setup.screen, phase);
    setup.terminal->Present(setup.screen);
  }
  Report(state, *setup.terminal, start);
}
BENCHMARK(BM_PresentFullScreen)->Args({25, 80})->Args({50, 132});

void BM_PresentOneCell(benchmark::State& state) {
  Setup setup(25, 80);
  if (setup.terminal == nullptr) return state.SkipWithError("no terminal");
  const std::size_t start = setup.terminal->bytesWritten();
  int n = 0;
  for (auto _ : state) {
    ++n;
    const ScreenCell cell{static_cast<uint8_t>('a' + n % 26), 0x3F};
    // Scattered places, so that every present needs a cursor motion.
    setup.screen.SetCell(1 + (n * 7) % 80, 1 + (n * 3) % 25, cell);
    setup.terminal->Present(setup.screen);
  }
  Report(state, *setup.terminal, start);
}
BENCHMARK(BM_PresentOneCell);

// A list of rows 2..rows-1 scrolling up by one row each present, its row numbers
// redrawn in place, as a window does when its cursor goes down past its bottom row.
void BM_PresentScrolledBand(benchmark::State& state) {
  Setup setup(25, 80);
  if (setup.terminal == nullptr) return state.SkipWithError("no terminal");
  VirtualScreen& screen = setup.screen;
  int top = 0;
  const auto draw = [&] {
    for (int y = 2; y < screen.rows(); ++y) ListRow(screen, y, top + y);
  };
  draw();
  setup.terminal->Present(screen);
  const std::size_t start = setup.terminal->bytesWritten();
  for (auto _ : state) {
    ++top;
    draw();
    setup.terminal->Present(screen);
  }
  Report(state, *setup.terminal, start);
}
BENCHMARK(BM_PresentScrolledBand);

void BM_PresentNothingChanged(benchmark::State& state) {
  Setup setup(25, 80);
  if (setup.terminal == nullptr) return state.SkipWithError("no terminal");
  const std::size_t start = setup.terminal->bytesWritten();
  for (auto _ : state) setup.terminal->Present(setup.screen);
  Report(state, *setup.terminal, start);
}
BENCHMARK(BM_PresentNothingChanged);

}  // namespace
}  // namespace quorex

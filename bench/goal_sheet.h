// The goal sheet of the column, row and undo benchmarks: 100,000 numbers and 100,000 formulas
// A1*2+1 ... in the column pairs A/B and C/D, 50,000 rows each, recalculated, drawn in an 80 x 25
// window and presented through the curses backend on a drained pseudo-terminal.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/sheet_window.h"
#include "base/text_conv.h"
#include "bench/drained_pty.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "console/curses_terminal.h"
#include "console/screen.h"
#include "console/test_console.h"
#include "io/native_file.h"

namespace quorex {

inline void NoMessage(std::string_view) {}

inline constexpr int GoalRows = 50000;

struct GoalSheet {
  // With `loaded`, the sheet is written to a file and read back, its cells placed as the
  // loader places them.
  explicit GoalSheet(bool loaded = false) {
    sheet.Init();
    sheet.SetWindow(1, 1, 2, 80, 23);
    sheet.isCurrent = true;
    for (int row = 1; row <= GoalRows; ++row) {
      for (int pair = 0; pair < 2; ++pair) Row(1 + 2 * pair, row);
    }
    sheet.Recalc(false, NoMessage);
    if (loaded) {
      RegisterCellKinds();
      const std::string path = "/tmp/quorex-goal-sheet-" + std::to_string(::getpid()) + ".qxs";
      if (!WriteNativeFile(sheet, path).ok()) std::abort();
      sheet.Done();
      if (ReadNativeFile(sheet, path).status != LoadStatus::Loaded) std::abort();
      std::remove(path.c_str());
      sheet.SetWindow(1, 1, 2, 80, 23);
      sheet.isCurrent = true;
    }
    setenv("LC_CTYPE", "C.UTF-8", 0);
    terminal = CursesTerminal::Open(pty.slave(), pty.slave(), "xterm-256color", false);
    sheet.Redraw();
    Present();
  }
  // The number and the formula of one pair of columns in one row.
  void Row(int numbers, int row) {
    const CellPos at{static_cast<uint16_t>(numbers), static_cast<uint16_t>(row)};
    TextBuffer none;
    sheet.StoreCell(CellKind::Value, at, false, row * 0.5L, none);
    Formula(numbers + 1, row);
  }
  void Formula(int col, int row) {
    TextBuffer text;
    text.Assign(ColumnLetters(static_cast<uint16_t>(col - 1)) +
                RowText(static_cast<uint16_t>(row)) + "*2+1");
    sheet.StoreCell(CellKind::Formula,
                    CellPos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)}, false, 0,
                    text);
  }
  // After cells were entered again outside the timing: recalculated, as the goal sheet starts,
  // so that every timed operation starts from the same sheet as the first.
  void Settle() { sheet.Recalc(false, NoMessage); }
  void Present() {
    if (terminal != nullptr) terminal->Present(ScreenBuffer());
    console.terminal().Present(ScreenBuffer());
  }
  void Check(benchmark::State& state, SheetWindow::LineResult result) {
    if (result != SheetWindow::LineResult::Done) state.SkipWithError("the operation failed");
  }

  ScriptedConsole console;
  SheetWindow sheet;
  DrainedPty pty;
  std::unique_ptr<CursesTerminal> terminal;
};

}  // namespace quorex

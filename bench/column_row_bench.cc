// Column and row operations on the goal sheet (100,000 numbers and 100,000 formulas A1*2+1 ...
// in the column pairs A/B and C/D, 50,000 rows each), from the answer to the question to the
// redrawn window presented through the curses backend: every cell moves or is refiled, every
// formula is shifted where it must be, the spans are built again and every formula
// recalculated. Each operation is undone outside the timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/text_conv.h"
#include "bench/drained_pty.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "console/curses_terminal.h"
#include "console/screen.h"
#include "console/test_console.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

constexpr int GoalRows = 50000;

void NoMessage(std::string_view) {}

struct GoalSheet {
  GoalSheet() {
    sheet.Init();
    sheet.SetWindow(1, 1, 2, 80, 23);
    sheet.isCurrent = true;
    for (int row = 1; row <= GoalRows; ++row) {
      for (int pair = 0; pair < 2; ++pair) Row(1 + 2 * pair, row);
    }
    sheet.Recalc(false, NoMessage);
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
  void Present() {
    if (terminal != nullptr) terminal->Present(ScreenBuffer());
    console.terminal().Present(ScreenBuffer());
  }
  void Check(benchmark::State& state, Spreadsheet::LineResult result) {
    if (result != Spreadsheet::LineResult::Done) state.SkipWithError("the operation failed");
  }

  ScriptedConsole console;
  Spreadsheet sheet;
  DrainedPty pty;
  std::unique_ptr<CursesTerminal> terminal;
};

void Report(benchmark::State& state, const GoalSheet& goal) {
  state.counters["cells"] = goal.sheet.cells().Count();
}

void BM_InsertColumn(benchmark::State& state) {
  GoalSheet goal;
  for (auto _ : state) {
    goal.Check(state, goal.sheet.InsertLine(LineAxis::Column, 2, NoMessage));
    goal.Present();
    state.PauseTiming();
    goal.Check(state, goal.sheet.DeleteLine(LineAxis::Column, 2, NoMessage));
    state.ResumeTiming();
  }
  Report(state, goal);
}
BENCHMARK(BM_InsertColumn)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteColumn(benchmark::State& state) {
  GoalSheet goal;
  for (auto _ : state) {
    // Column B: its formulas go, C and D move left and D's formulas follow C.
    goal.Check(state, goal.sheet.DeleteLine(LineAxis::Column, 2, NoMessage));
    goal.Present();
    state.PauseTiming();
    goal.Check(state, goal.sheet.InsertLine(LineAxis::Column, 2, NoMessage));
    for (int row = 1; row <= GoalRows; ++row) goal.Formula(2, row);
    state.ResumeTiming();
  }
  Report(state, goal);
}
BENCHMARK(BM_DeleteColumn)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_InsertRow(benchmark::State& state) {
  GoalSheet goal;
  for (auto _ : state) {
    // Before row 1: every cell moves and every formula is shifted.
    goal.Check(state, goal.sheet.InsertLine(LineAxis::Row, 1, NoMessage));
    goal.Present();
    state.PauseTiming();
    goal.Check(state, goal.sheet.DeleteLine(LineAxis::Row, 1, NoMessage));
    state.ResumeTiming();
  }
  Report(state, goal);
}
BENCHMARK(BM_InsertRow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteRow(benchmark::State& state) {
  GoalSheet goal;
  for (auto _ : state) {
    goal.Check(state, goal.sheet.DeleteLine(LineAxis::Row, 1, NoMessage));
    goal.Present();
    state.PauseTiming();
    goal.Check(state, goal.sheet.InsertLine(LineAxis::Row, 1, NoMessage));
    goal.Row(1, 1);
    goal.Row(3, 1);
    state.ResumeTiming();
  }
  Report(state, goal);
}
BENCHMARK(BM_DeleteRow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace quorex

// Sheet measurements: recalculation passes over large and sparse sheets, and the drawing cost
// of a full-window redraw and of a one-row scroll (sheet positions drawn, screen cells that
// changed, and the bytes the curses backend sends for them to a pseudo-terminal).
//
// Rows end at 65535, so the 100,000-formula sheets use more than one column: the column map
// is B = A*2+1 and D = C*2+1 over rows 1..50000; the chain runs down column A to row 65535
// and continues at the top of column B.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/sheet_window.h"
#include "base/text_conv.h"
#include "bench/drained_pty.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "console/curses_terminal.h"
#include "console/screen.h"
#include "console/test_console.h"
#include "formula/formula_parser.h"
#include "io/native_file.h"

namespace quorex {
namespace {

// Stands in for the error line: the benchmark's formulas all parse.
void IgnoreMessage(std::string_view) {}

std::string Name(int col, int row) {
  return ColumnLetters(static_cast<uint16_t>(col)) + RowText(static_cast<uint16_t>(row));
}

// A sheet in one full window on the scripted console, filled cell by cell through StoreCell.
struct BenchSheet {
  BenchSheet() {
    sheet.Init();
    sheet.SetWindow(1, 1, 2, 80, 23);
    sheet.isCurrent = true;
  }
  void Number(int col, int row, Real value) {
    TextBuffer none;
    sheet.StoreCell(CellKind::Value, Pos(col, row), false, value, none);
  }
  void Formula(int col, int row, const std::string& text) {
    TextBuffer buffer;
    buffer.Assign(text);
    sheet.StoreCell(CellKind::Formula, Pos(col, row), false, 0, buffer);
  }
  static CellPos Pos(int col, int row) {
    return CellPos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)};
  }

  ScriptedConsole console;
  SheetWindow sheet;
};

// The memory the compiled forms take per formula cell: the pointer in the cell and the form's
// block from the quiet pool (its size rounded up to 8; the pool adds nothing else).
double CompiledBytesPerFormula(const SheetWindow& sheet) {
  std::size_t bytes = 0;
  std::size_t formulas = 0;
  sheet.cells().VisitCells([&](const Cell* cell) {
    if (!cell->IsFormula()) return;
    ++formulas;
    bytes +=
        sizeof(SmallBlock) + (static_cast<const FormulaCell*>(cell)->Compiled().size() + 7) / 8 * 8;
  });
  return formulas == 0 ? 0 : static_cast<double>(bytes) / static_cast<double>(formulas);
}

// The pass over every formula (what F9 on a changed sheet costs at most). With `loaded`, over
// the sheet written to a file and read back, its cells placed as the loader places them.
void RunPasses(benchmark::State& state, BenchSheet& bench, int formulas, bool loaded = false) {
  if (loaded) {
    RegisterCellKinds();
    const std::string path = "/tmp/quorex-sheet-bench-" + std::to_string(::getpid()) + ".qxs";
    if (!WriteNativeFile(bench.sheet, path).ok())
      state.SkipWithError("the sheet could not be written");
    bench.sheet.Done();
    if (ReadNativeFile(bench.sheet, path).status != LoadStatus::Loaded) {
      state.SkipWithError("the sheet could not be read");
    }
    std::remove(path.c_str());
    bench.sheet.SetWindow(1, 1, 2, 80, 23);
  }
  bench.sheet.Recalc(false, IgnoreMessage);
  for (auto _ : state) bench.sheet.RecalcEverything(false, IgnoreMessage);
  state.counters["formulas"] = formulas;
  state.counters["formulas/s"] =
      benchmark::Counter(static_cast<double>(formulas) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["compiled bytes/formula"] = CompiledBytesPerFormula(bench.sheet);
}

// The column map in `pairs` pairs of columns: a number column (r, -r, r, ...) and the formula
// column beside it, 100,000 formulas in all.
void FillColumnMap(BenchSheet& bench, int pairs) {
  const int rows = 100000 / pairs;
  for (int r = 1; r <= rows; ++r) {
    for (int k = 0; k < pairs; ++k) {
      bench.Number(2 * k + 1, r, k % 2 == 0 ? r : -r);
      bench.Formula(2 * k + 2, r, Name(2 * k + 1, r) + "*2+1");
    }
  }
}

// The argument is the number of column pairs: 2 (rows 1 to 50,000), or 4 (rows 1 to 25,000, the
// peer script's layout, which fits sc's rows).
void BM_RecalcColumnMap(benchmark::State& state) {
  BenchSheet bench;
  FillColumnMap(bench, static_cast<int>(state.range(0)));
  RunPasses(state, bench, 100000);
}
BENCHMARK(BM_RecalcColumnMap)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
void BM_RecalcColumnMapLoaded(benchmark::State& state) {
  BenchSheet bench;
  FillColumnMap(bench, static_cast<int>(state.range(0)));
  RunPasses(state, bench, 100000, true);
}
BENCHMARK(BM_RecalcColumnMapLoaded)->Arg(4)->Unit(benchmark::kMillisecond);

// The chain A1 = 1, A2 = A1+1, ... down columns of `length` rows, each column going on from the
// last row of the one before (B1 = A<length>+1), 100,000 formulas in all. The argument is the
// length: 65535 (the whole column), or 25,000 (the peer script's layout).
void FillChain(BenchSheet& bench, int length) {
  bench.Number(1, 1, 1);
  int col = 1, row = 1;
  for (int n = 0; n < 100000; ++n) {
    const int fromCol = col, fromRow = row;
    if (++row > length) {
      ++col;
      row = 1;
    }
    bench.Formula(col, row, Name(fromCol, fromRow) + "+1");
  }
}
void BM_RecalcChainLoaded(benchmark::State& state) {
  BenchSheet bench;
  FillChain(bench, static_cast<int>(state.range(0)));
  RunPasses(state, bench, 100000, true);
}
BENCHMARK(BM_RecalcChainLoaded)->Arg(25000)->Unit(benchmark::kMillisecond);

void BM_RecalcChain(benchmark::State& state) {
  BenchSheet bench;
  FillChain(bench, static_cast<int>(state.range(0)));
  RunPasses(state, bench, 100000);
}
BENCHMARK(BM_RecalcChain)->Arg(65535)->Arg(25000)->Unit(benchmark::kMillisecond);

void FillGridOfSums(BenchSheet& bench) {
  for (int i = 1; i <= 300; ++i) {
    bench.Number(i, 1, 1);
    if (i > 1) bench.Number(1, i, 1);
  }
  for (int r = 2; r <= 300; ++r) {
    for (int c = 2; c <= 300; ++c) bench.Formula(c, r, Name(c - 1, r) + "+" + Name(c, r - 1));
  }
}
void BM_RecalcGridOfSums(benchmark::State& state) {
  BenchSheet bench;
  FillGridOfSums(bench);
  RunPasses(state, bench, 299 * 299);
}
BENCHMARK(BM_RecalcGridOfSums)->Unit(benchmark::kMillisecond);
void BM_RecalcGridOfSumsLoaded(benchmark::State& state) {
  BenchSheet bench;
  FillGridOfSums(bench);
  RunPasses(state, bench, 299 * 299, true);
}
BENCHMARK(BM_RecalcGridOfSumsLoaded)->Unit(benchmark::kMillisecond);

void BM_RecalcSparseToTheLastCell(benchmark::State& state) {
  BenchSheet bench;
  bench.Number(1, 1, 2);
  bench.Number(65535, 65535, 3);
  const int places[10][2] = {{2, 1},     {5, 7},        {300, 40},   {70, 9000}, {1, 30000},
                             {65535, 1}, {4000, 65535}, {12, 65534}, {65000, 2}, {777, 777}};
  for (const auto& p : places) bench.Formula(p[0], p[1], "A1*2+CRXO65535");
  RunPasses(state, bench, 10);
}
BENCHMARK(BM_RecalcSparseToTheLastCell)->Unit(benchmark::kMicrosecond);

// The column map with one number stored elsewhere before each pass (what a pass costs with
// Autocalc on after an entry that no formula reads).
void BM_RecalcColumnMapAfterAChange(benchmark::State& state) {
  BenchSheet bench;
  FillColumnMap(bench, 2);
  bench.sheet.Recalc(false, IgnoreMessage);
  int n = 0;
  for (auto _ : state) {
    bench.Number(6, 1, ++n);
    bench.sheet.Recalc(false, IgnoreMessage);
  }
  state.counters["formulas/s"] = benchmark::Counter(
      100000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecalcColumnMapAfterAChange)->Unit(benchmark::kMillisecond);

// Row 1 holds 65,535 numbers and 1,000 formulas below it take the square root of the whole
// sheet's block: each sum adds every stored cell, the formulas themselves included, in
// position order.
void BM_RecalcLargeBlockSums(benchmark::State& state) {
  BenchSheet bench;
  for (int c = 1; c <= 65535; ++c) bench.Number(c, 1, c % 1000 + 0.25L);
  for (int r = 2; r <= 1001; ++r) bench.Formula(1, r, "@SQRT(A1..CRXO65535)");
  bench.sheet.Recalc(false, IgnoreMessage);
  for (auto _ : state) bench.sheet.RecalcEverything(false, IgnoreMessage);
  const double cells = 1000.0 * (65535 + 1000);
  state.counters["summed cells/s"] = benchmark::Counter(
      cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecalcLargeBlockSums)->Unit(benchmark::kMillisecond);

// With Autocalc on, an entry waits for one pass: a number stored in row 1, then the pass (the
// list of cells the sums walk is made again).
void BM_RecalcLargeBlockSumsAfterAChange(benchmark::State& state) {
  BenchSheet bench;
  for (int c = 1; c <= 65535; ++c) bench.Number(c, 1, c % 1000 + 0.25L);
  for (int r = 2; r <= 1001; ++r) bench.Formula(1, r, "@SQRT(A1..CRXO65535)");
  bench.sheet.Recalc(false, IgnoreMessage);
  int n = 0;
  for (auto _ : state) {
    ++n;
    bench.Number(1 + n % 65535, 1, n);
    bench.sheet.Recalc(false, IgnoreMessage);
  }
}
BENCHMARK(BM_RecalcLargeBlockSumsAfterAChange)->Unit(benchmark::kMillisecond);

// A sheet whose window is full of numbers and labels, and a curses terminal to present it.
struct DrawSetup {
  DrawSetup() {
    for (int r = 1; r <= 2000; ++r) {
      for (int c = 1; c <= 8; ++c) {
        if ((r + c) % 3 == 0) {
          TextBuffer text;
          text.Assign("'label " + Name(c, r));
          bench.sheet.StoreCell(CellKind::Text, BenchSheet::Pos(c, r), false, 0, text);
        } else {
          bench.Number(c, r, r * 100 + c);
        }
      }
    }
    setenv("LC_CTYPE", "C.UTF-8", 0);
    terminal = CursesTerminal::Open(pty.slave(), pty.slave(), "xterm-256color", false);
    bench.sheet.Redraw();
    if (terminal != nullptr) terminal->Present(ScreenBuffer());
  }
  // Presents the screen and adds what the drawing since `drawnBefore` cost to the counters.
  void Present(benchmark::State& state, uint64_t drawnBefore) {
    state.PauseTiming();
    positions += bench.sheet.drawnCells - drawnBefore;
    const std::size_t before = terminal->bytesWritten();
    bench.console.terminal().Present(ScreenBuffer());
    cellsChanged += bench.console.terminal().lastCellsSent();
    terminal->Present(ScreenBuffer());
    bytes += terminal->bytesWritten() - before;
    state.ResumeTiming();
  }
  void Report(benchmark::State& state) {
    const double n = static_cast<double>(state.iterations());
    state.counters["positions drawn"] = static_cast<double>(positions) / n;
    state.counters["screen cells changed"] = static_cast<double>(cellsChanged) / n;
    state.counters["bytes presented"] = static_cast<double>(bytes) / n;
  }

  BenchSheet bench;
  DrainedPty pty;
  std::unique_ptr<CursesTerminal> terminal;
  uint64_t positions = 0;
  std::size_t cellsChanged = 0;
  std::size_t bytes = 0;
};

void BM_RedrawFullWindow(benchmark::State& state) {
  DrawSetup setup;
  if (setup.terminal == nullptr) return state.SkipWithError("no terminal");
  SheetWindow& sheet = setup.bench.sheet;
  uint16_t top = 1;
  for (auto _ : state) {
    const uint64_t drawnBefore = sheet.drawnCells;
    // A page further down each time, so every cell of the window changes.
    top = top >= 1900 ? 1 : static_cast<uint16_t>(top + 19);
    sheet.SetTopRow(top);
    sheet.Redraw();
    setup.Present(state, drawnBefore);
  }
  setup.Report(state);
}
BENCHMARK(BM_RedrawFullWindow)->Unit(benchmark::kMicrosecond);

void BM_ScrollOneRow(benchmark::State& state) {
  DrawSetup setup;
  if (setup.terminal == nullptr) return state.SkipWithError("no terminal");
  SheetWindow& sheet = setup.bench.sheet;
  for (auto _ : state) {
    // What the cursor going down past the window's bottom row draws.
    uint16_t next = static_cast<uint16_t>(sheet.visible.bottomRight.row + 1);
    if (next > 1990) {
      state.PauseTiming();
      sheet.SetTopRow(1);
      sheet.Redraw();
      setup.terminal->Present(ScreenBuffer());
      setup.bench.console.terminal().Present(ScreenBuffer());
      state.ResumeTiming();
      next = static_cast<uint16_t>(sheet.visible.bottomRight.row + 1);
    }
    const uint64_t drawnBefore = sheet.drawnCells;
    sheet.SetBottomRow(next);
    sheet.DrawRowNumbers();
    sheet.gridArea.Scroll(ScrollUp, 1);
    sheet.DrawRow(next);
    setup.Present(state, drawnBefore);
  }
  setup.Report(state);
}
BENCHMARK(BM_ScrollOneRow)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorex
